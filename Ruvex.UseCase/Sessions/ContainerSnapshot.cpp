#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"

namespace Ruvex::UseCase {

bool operator==(const ContainerSnapshot& x, const ContainerSnapshot& y) {
  return x.files == y.files && x.subfolders == y.subfolders;
}

}  // namespace Ruvex::UseCase
