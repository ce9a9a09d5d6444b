#include "Ruvex.Excel/Formats/ZipArchive.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

namespace {

std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::string EntryPath(const ZipEntryInfo& entry) {
  std::string path = entry.Name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

ZipEntryReader::ZipEntryReader(zip_file_t* file, std::string name, std::uint64_t limit)
    : file_(file), name_(std::move(name)), limit_(limit) {}

ZipEntryReader::~ZipEntryReader() { zip_fclose(file_); }

std::size_t ZipEntryReader::Read(void* buffer, std::size_t n) {
  if (n == 0) return 0;
  zip_int64_t got = zip_fread(file_, buffer, n);
  if (got < 0) {
    throw InvalidDataException("zip entry '" + name_ + "' is damaged: " + zip_file_strerror(file_));
  }
  total_ += static_cast<std::uint64_t>(got);
  if (total_ > limit_) {
    throw InvalidDataException("zip entry '" + name_ + "' inflates beyond " + std::to_string(limit_) +
                               " bytes");
  }
  return static_cast<std::size_t>(got);
}

ZipArchive::ZipArchive(zip_t* archive, std::shared_ptr<const std::string> keepAlive)
    : archive_(archive), keepAlive_(std::move(keepAlive)) {}

ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::unique_ptr<ZipArchive> ZipArchive::FromDescriptor(int fd) {
  int error = 0;
  zip_t* archive = zip_fdopen(fd, 0, &error);
  if (!archive) {
    ::close(fd);
    throw InvalidDataException("not a zip archive: " + ErrorText(error));
  }
  std::unique_ptr<ZipArchive> result(new ZipArchive(archive, nullptr));
  result->Index();
  return result;
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::shared_ptr<const std::string> bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw InvalidDataException("not a zip archive: " + text);
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw InvalidDataException("not a zip archive: " + text);
  }
  zip_error_fini(&error);
  std::unique_ptr<ZipArchive> result(new ZipArchive(archive, std::move(bytes)));
  result->Index();
  return result;
}

void ZipArchive::Index() {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) throw InvalidDataException("not a zip archive");
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      continue;  // a deleted or unreadable slot is not an entry
    }
    ZipEntryInfo info;
    info.Name = st.name;
    info.Index = static_cast<std::uint64_t>(i);
    info.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    info.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0) {
      info.ExternalAttributes = attributes;
    }
    exact_.try_emplace(info.Name, entries_.size());
    entries_.push_back(std::move(info));
  }
}

const ZipEntryInfo* ZipArchive::FindExact(std::string_view name) const {
  auto it = exact_.find(std::string(name));
  return it == exact_.end() ? nullptr : &entries_[it->second];
}

const ZipEntryInfo* ZipArchive::FindIgnoringCase(std::string_view name) const {
  if (!folded_) {
    folded_.emplace();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      folded_->try_emplace(Core::Text::ToUpperInvariant(EntryPath(entries_[i])), i);
    }
  }
  auto it = folded_->find(Core::Text::ToUpperInvariant(name));
  return it == folded_->end() ? nullptr : &entries_[it->second];
}

std::unique_ptr<ZipEntryReader> ZipArchive::Open(const ZipEntryInfo& entry, std::uint64_t limit) const {
  zip_file_t* file = zip_fopen_index(archive_, entry.Index, 0);
  if (!file) {
    throw InvalidDataException("zip entry '" + entry.Name + "' cannot be opened: " +
                               zip_strerror(archive_));
  }
  return std::make_unique<ZipEntryReader>(file, entry.Name, limit);
}

std::string ZipArchive::ReadAll(const ZipEntryInfo& entry, std::uint64_t limit) const {
  if (entry.Size > limit) {
    throw InvalidDataException("zip entry '" + entry.Name + "' is larger than " + std::to_string(limit) +
                               " bytes");
  }
  auto reader = Open(entry, limit);
  std::string data;
  data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(entry.Size, limit)));
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      std::uint64_t grown = std::max<std::uint64_t>(data.size() * 2ull, 4096);
      data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(grown, limit + 1)));
    }
    std::size_t got = reader->Read(data.data() + used, data.size() - used);
    if (got == 0) break;
    used += got;
  }
  data.resize(used);
  return data;
}

}  // namespace Ruvex::Excel::Formats
