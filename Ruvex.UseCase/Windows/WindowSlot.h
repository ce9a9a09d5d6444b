#pragma once
// Where on its screen a window goes.

namespace Ruvex::UseCase {

enum class WindowSlot {
  LeftHalf = 0,
  RightHalf = 1,
  Full = 2,
  LeftThird = 3,
  CenterThird = 4,
  RightThird = 5,
};

}  // namespace Ruvex::UseCase
