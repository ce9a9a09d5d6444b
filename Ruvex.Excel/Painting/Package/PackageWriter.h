#pragma once
// The writing pass of a painted package: every entry of the source, in its
// stored order, rewritten by the painter its routing names or copied byte
// for byte; the styles part is held back and written last, after every sheet
// has added its cell formats to it.

#include <vector>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/Package/PackageRouting.h"
#include "Ruvex.Excel/Painting/UnpaintedElement.h"

namespace Ruvex::Excel {

class PackageWriter {
 public:
  // The elements whose parts could not be painted (in the order the failures
  // happened, none twice). Failures outside the guarded parts pass on.
  static std::vector<UnpaintedElement> WriteEntries(const Formats::ZipArchive& source, Formats::ZipWriter& copy,
                                                    PackageRouting& routing, const PaintColors& colors,
                                                    const PaintRevealSpec& reveal);
};

}  // namespace Ruvex::Excel
