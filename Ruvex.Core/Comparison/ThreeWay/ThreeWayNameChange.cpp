/*
 * Derives what a defined-name change doesn't store: which books went unread, how the sides'
 * respellings relate and which classes the change falls under. Everything is computed from the
 * current fields on each call, so it stays in step when a builder alters Class or a state
 * afterwards.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNameChange.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

std::vector<char> ThreeWayNameChange::UnreadSides() const {
  std::vector<char> out;
  if (OUnreadable) out.push_back('O');
  if (A.State == ItemState::Unreadable) out.push_back('A');
  if (B.State == ItemState::Unreadable) out.push_back('B');
  return out;
}

// Spellings are compared exactly: origin Rate with RATE on both sides gives Same, RATE against
// rATE gives Conflict.
std::optional<ThreeWayClass> ThreeWayNameChange::Rename() const {
  if (!A.Renamed) return B.Renamed ? std::optional(ThreeWayClass::B) : std::nullopt;
  if (!B.Renamed) return ThreeWayClass::A;
  const bool same = A.Name && B.Name && A.Name->Name == B.Name->Name;
  return same ? ThreeWayClass::Same : ThreeWayClass::Conflict;
}

std::vector<ThreeWayClass> ThreeWayNameChange::Classes() const {
  std::vector<ThreeWayClass> out;
  // A change made only by respelling already holds the rename's class in Class, so this is skipped
  // to list that class once.
  if (HasUnread() || A.State != ItemState::Unchanged || B.State != ItemState::Unchanged) out.push_back(Class);
  if (const auto rename = Rename()) out.push_back(*rename);
  return out;
}

std::string ThreeWayNameSide::ToString() const {
  return std::string("ThreeWayNameSide { State = ") + ThreeWay::ToString(State) +
         ", Name = " + (Name ? Name->ToString() : "") + ", Renamed = " + BoolText(Renamed) + " }";
}

std::string ThreeWayNameChange::ToString() const {
  return std::string("ThreeWayNameChange { Class = ") + ThreeWay::ToString(Class) +
         ", O = " + (O ? O->ToString() : "") + ", A = " + A.ToString() + ", B = " + B.ToString() +
         ", OUnreadable = " + BoolText(OUnreadable) + ", HasUnread = " + BoolText(HasUnread()) +
         ", UnreadSides = " + Text::ListOf(UnreadSides(), [](char c) { return std::string(1, c); }) +
         ", Rename = " + Text::Optional(Rename()) + ", Classes = " + Text::Classes(Classes()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
