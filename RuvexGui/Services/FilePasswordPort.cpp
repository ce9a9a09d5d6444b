/*
 * Obtains workbook passwords by asking, proving and only then storing them in the shared map.
 * EnsurePasswordAsync and RenewPasswordAsync differ in when they ask, and both end in the loop of
 * PromptAsync. Prompt, proof and encryption test are replaceable functions, with defaults for the
 * last two.
 */
#include "RuvexGui/Services/FilePasswordPort.h"

#include <system_error>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "RuvexGui/Services/WorkerAwait.h"

namespace Ruvex::Gui {

using namespace Ruvex::Excel;

FilePasswordPort::FilePasswordPort(Params params)
    : passwords_(params.Passwords ? std::move(params.Passwords) : std::make_shared<PasswordMap>()),
      prompt_(std::move(params.Prompt)),
      prove_(params.Prove ? std::move(params.Prove) : Prover([](const std::string& path, const std::string& password) {
        ExcelReader::ReadSheetNames(path, password);
      })),
      probe_(params.Probe ? std::move(params.Probe)
                          : EncryptionProbe([](const std::string& path) { return WorkbookCrypto::IsEncrypted(path); })),
      cancellation_(std::move(params.Cancellation)) {}

bool FilePasswordPort::IsEncrypted(const std::string& path) const {
  try {
    return probe_(path);
  } catch (const WorkbookFileNotFoundException&) {
    return false;
  } catch (const WorkbookAccessDeniedException&) {
    return false;
  } catch (const WorkbookInUseException&) {
    return false;
  } catch (const std::system_error&) {  // other I/O errors of the file system
    return false;
  }
}

bool FilePasswordPort::HasPassword(const std::string& path) const { return passwords_->Contains(path); }

std::optional<std::string> FilePasswordPort::Password(const std::string& path) const { return passwords_->Find(path); }

bool FilePasswordPort::EnsurePasswordAsync(const std::string& path) {
  // An unreadable file counts as not encrypted, so it also returns true here without a prompt.
  if (!IsEncrypted(path) || HasPassword(path)) return true;
  return PromptAsync(path, false);
}

bool FilePasswordPort::RenewPasswordAsync(const std::string& path) {
  // Removed before asking, so that a cancelled prompt cannot leave the rejected password in use.
  passwords_->Remove(path);
  return PromptAsync(path, true);
}

bool FilePasswordPort::PromptAsync(const std::string& path, bool retry) {
  if (!prompt_) return false;
  // No bound: the user ends it by a password that opens the file or by cancelling.
  for (;;) {
    std::optional<std::string> typed = prompt_(path, retry);
    if (!typed) return false;
    try {
      AwaitWorker([&] {
        // Bound inside the lambda, so the token applies while the proof runs and is released with
        // it.
        const auto bound = Core::Common::RunCancellation::Bind(cancellation_);
        prove_(path, *typed);
      });
    } catch (const WrongWorkbookPasswordException&) {
      // Only a wrong password asks again, now with the retry flag set. Any other exception leaves
      // the loop before Set, so an unproven password is never stored.
      retry = true;
      continue;
    }
    passwords_->Set(path, std::move(*typed));
    return true;
  }
}

}  // namespace Ruvex::Gui
