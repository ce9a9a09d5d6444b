/*
 * Hands the destination path and owner-only mode to the unnamed file that receives the bytes.
 */
#include "Ruvex.Excel/Formats/ZipSink.h"

namespace Ruvex::Excel::Formats {

TemporaryFileSink::TemporaryFileSink(std::string destination) : file_(std::move(destination), 0600) {}

}  // namespace Ruvex::Excel::Formats
