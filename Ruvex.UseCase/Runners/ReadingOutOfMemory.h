#pragma once
// A workbook read that runs out of memory (its read budget, or the machine's)
// fails with the workbook's own "Not enough memory" error naming the file,
// which every front end shows as the user's failure, instead of a bare
// std::bad_alloc that names neither the file nor the cause.

#include <new>
#include <string>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"

namespace Ruvex::UseCase {

template <class Read>
auto ReadingOutOfMemory(const std::string& path, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw Excel::WorkbookOutOfMemoryException(path, std::current_exception());
  }
}

}  // namespace Ruvex::UseCase
