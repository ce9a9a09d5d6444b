/*
 * Fills cache misses from the parser's dictionary; a null result from xmlDictLookup throws before
 * the caller's slot is written, so no slot keeps a null name for it.
 */
#include "Ruvex.Excel/Formats/XmlNameCache.h"

// dict.h uses xmlChar without declaring it.
#include <libxml/xmlstring.h>

#include <libxml/dict.h>

#include <new>

namespace Ruvex::Excel::Formats {

const char* XmlNameCache::Lookup(const char* p, std::size_t n) {
  const xmlChar* name =
      xmlDictLookup(static_cast<xmlDictPtr>(dict_), reinterpret_cast<const xmlChar*>(p), static_cast<int>(n));
  if (!name) throw std::bad_alloc();
  return reinterpret_cast<const char*>(name);
}

}  // namespace Ruvex::Excel::Formats
