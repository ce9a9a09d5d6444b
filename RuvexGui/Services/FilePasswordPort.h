#pragma once
// The desktop application's one place that knows which workbooks need a
// password and which password opened each. It asks the user through a prompt
// function (the password dialog), proves every typed password by reading the
// workbook's sheet names with it on a worker, and remembers proven passwords
// until the application quits. The main view model owns one and hands the
// same instance to the pairing and tree editors.
//
// The "Async" members wait for the dialog and the proving read on the
// user-interface thread without freezing it (see WorkerAwait.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Common/CancellationToken.h"
#include "RuvexGui/Services/PasswordMap.h"

namespace Ruvex::Gui {

class FilePasswordPort {
 public:
  // (path, retry) -> the typed password, or none when the user cancelled.
  using PromptFunction = std::function<std::optional<std::string>(const std::string& path, bool retry)>;
  // Opens the workbook with the password; throws WrongWorkbookPasswordException
  // when it is rejected, other workbook errors when the file cannot be read.
  using Prover = std::function<void(const std::string& path, const std::string& password)>;
  using EncryptionProbe = std::function<bool(const std::string& path)>;

  struct Params {
    std::shared_ptr<PasswordMap> Passwords;  // shared with the owner; made here when absent
    PromptFunction Prompt;                   // absent: the port never prompts
    Prover Prove;                            // absent: ExcelReader::ReadSheetNames
    EncryptionProbe Probe;                   // absent: WorkbookCrypto::IsEncrypted
    // The proving read's run cancellation (the main window's closing): once
    // cancelled, the read stops at its next step with OperationCancelled.
    Core::Common::CancellationToken Cancellation;
  };

  explicit FilePasswordPort(Params params);

  // Whether the workbook needs a password. A file that cannot be read (missing,
  // locked, access denied) counts as not encrypted; other failures pass on.
  bool IsEncrypted(const std::string& path) const;
  bool HasPassword(const std::string& path) const;
  // The remembered password; safe on worker threads.
  std::optional<std::string> Password(const std::string& path) const;

  // True at once when the file needs no password or one is remembered;
  // otherwise prompts until a password opens the file (true) or the user
  // cancels (false). A failure of the proving read other than a wrong
  // password ends the prompts and is thrown; nothing is stored then.
  bool EnsurePasswordAsync(const std::string& path);
  // Forgets the remembered password and prompts with the wrong-password line
  // showing. False when cancelled; the entry then stays removed.
  bool RenewPasswordAsync(const std::string& path);

  const std::shared_ptr<PasswordMap>& Passwords() const { return passwords_; }

 private:
  bool PromptAsync(const std::string& path, bool retry);

  std::shared_ptr<PasswordMap> passwords_;
  PromptFunction prompt_;
  Prover prove_;
  EncryptionProbe probe_;
  Core::Common::CancellationToken cancellation_;
};

}  // namespace Ruvex::Gui
