#include "Ruvex.Core/Common/ObjectPool.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Ruvex::Core::Common {
namespace {

TEST(ObjectPoolTests, HandsBackTheLastGivenObjectWithItsRoom) {
  ObjectPool<std::string> pool;
  std::string* first = pool.Take();
  std::string* second = pool.Take();
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->empty());
  first->assign(1000, 'x');
  pool.Give(second);
  pool.Give(first);
  // Steps of takes and gives, and which object each take must return.
  const struct {
    std::string* taken;
    std::size_t size;
  } steps[] = {{first, 1000}, {second, 0}};
  for (const auto& step : steps) {
    std::string* taken = pool.Take();
    EXPECT_EQ(taken, step.taken);
    EXPECT_EQ(taken->size(), step.size);  // the giver clears what must not carry over
  }
  EXPECT_NE(pool.Take(), first);  // nothing given back: a new object
}

TEST(ObjectPoolTests, ServesThreadsAtOnce) {
  ObjectPool<std::vector<int>> pool;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&pool, t] {
      for (int i = 0; i < 1000; ++i) {
        std::vector<int>* v = pool.Take();
        v->assign(1, t);
        pool.Give(v);
      }
    });
  for (auto& thread : threads) thread.join();
  std::set<std::vector<int>*> distinct;
  for (int i = 0; i < 4; ++i) distinct.insert(pool.Take());
  EXPECT_EQ(distinct.size(), 4u);
}

}  // namespace
}  // namespace Ruvex::Core::Common
