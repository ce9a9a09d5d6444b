#include "RuvexGui/ViewModels/ViewModelBase.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Ruvex::Gui {
namespace {

// A name is raised only as a named constant: a bare text, misspelt or not,
// does not become one.
static_assert(!std::is_convertible_v<const char*, PropertyName>);
static_assert(!std::is_convertible_v<std::string_view, PropertyName>);
static_assert(Properties::SlotO.PathText.Text() == "PathTextO");

constexpr PropertyName Value{"Value"};

class Counter : public ViewModelBase {
 public:
  void SetValue(int value) { SetProperty(value_, value, Value); }

 private:
  int value_ = 0;
};

TEST(ViewModelBase, ChangingComesBeforeChangedAndAnEqualValueRaisesNothing) {
  Counter model;
  std::vector<std::string> heard;
  model.SubscribeChanging([&](std::string_view property) { heard.push_back("changing " + std::string(property)); });
  model.SubscribeChanged([&](std::string_view property) { heard.push_back("changed " + std::string(property)); });
  model.SetValue(1);
  model.SetValue(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"changing Value", "changed Value"}));
}

TEST(ViewModelBase, AListenerUnsubscribedByAnEarlierOneIsNotCalledAnyMore) {
  // A window that closes on a change takes its neighbour's subscription with it.
  Counter model;
  std::vector<std::string> heard;
  std::size_t second = 0;
  const std::size_t first = model.SubscribeChanged([&](std::string_view) {
    heard.push_back("first");
    model.Unsubscribe(second);
    model.SubscribeChanged([&](std::string_view) { heard.push_back("late"); });
  });
  second = model.SubscribeChanged([&](std::string_view) { heard.push_back("second"); });
  model.SetValue(1);
  EXPECT_EQ(heard, std::vector<std::string>{"first"});

  model.Unsubscribe(first);
  heard.clear();
  model.SetValue(2);
  EXPECT_EQ(heard, std::vector<std::string>{"late"});
}

}  // namespace
}  // namespace Ruvex::Gui
