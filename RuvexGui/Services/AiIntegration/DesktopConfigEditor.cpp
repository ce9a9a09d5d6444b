/*
 * Reads and edits one server entry in the configuration's text, going from text to a JsoncValue
 * tree and back to text. Parse is the common entrance for inspecting, registering and
 * unregistering, so malformed text raises an error in all three before anything is produced. The
 * edits change the tree in place and write it out whole, and the byte-order mark that parsing
 * drops is put back from the original text.
 */
#include "RuvexGui/Services/AiIntegration/DesktopConfigEditor.h"

#include "Ruvex.Core/Text/WhiteSpace.h"
#include "RuvexGui/Services/AiIntegration/McpRegistration.h"

namespace Ruvex::Gui::AiIntegration {

namespace {
constexpr std::string_view Servers = "mcpServers";
constexpr std::string_view Command = "command";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A file that began with a byte-order mark keeps it: some editors and tools
// that write the configuration expect it back.
std::string KeepingMark(const std::optional<std::string>& before, std::string written) {
  // The written tree never carries the mark, so the original text has to tell whether there was
  // one.
  if (before && before->starts_with(ByteOrderMark)) written.insert(0, ByteOrderMark);
  return written;
}
}  // namespace

JsoncValue DesktopConfigEditor::Parse(const std::optional<std::string>& text) {
  if (!text) return JsoncValue::NewObject();
  std::string_view body = *text;
  // Taken off before the blank test, so that a file holding nothing but the mark counts as empty.
  if (body.starts_with(ByteOrderMark)) body.remove_prefix(ByteOrderMark.size());
  if (Core::Text::Trim(body).empty()) return JsoncValue::NewObject();
  JsoncValue root = JsoncDocument::Parse(body);
  if (!root.IsObject()) throw JsonConfigError(std::string(NotAnObject));
  return root;
}

// Each level is checked for its kind before going deeper, so an entry of an unexpected shape reads
// as no command and raises no error.
std::optional<std::string> DesktopConfigEditor::ReadCommand(const JsoncValue& root) {
  const JsoncValue* servers = root.Find(Servers);
  if (servers == nullptr || !servers->IsObject()) return std::nullopt;
  const JsoncValue* entry = servers->Find(ServerName);
  if (entry == nullptr || !entry->IsObject()) return std::nullopt;
  const JsoncValue* command = entry->Find(Command);
  if (command == nullptr || !command->IsString()) return std::nullopt;
  return command->StringValue();
}

ConfigInspection DesktopConfigEditor::Inspect(const std::optional<std::string>& text,
                                              const std::string& expectedMcpPath) {
  return McpRegistration::Classify(ReadCommand(Parse(text)), expectedMcpPath);
}

std::string DesktopConfigEditor::Register(const std::optional<std::string>& text, const std::string& mcpPath) {
  JsoncValue root = Parse(text);
  JsoncValue* servers = root.Find(Servers);
  // A value of another kind, such as null, is replaced by an empty object in the same place. The
  // pointer leads into root, so root must outlive its use and the member must not be removed
  // meanwhile.
  if (servers == nullptr || !servers->IsObject()) servers = &root.Set(Servers, JsoncValue::NewObject());
  // The entry is replaced whole: members of an older entry are not carried over.
  JsoncValue entry = JsoncValue::NewObject();
  entry.Set(Command, JsoncValue::NewString(mcpPath));
  servers->Set(ServerName, std::move(entry));
  return KeepingMark(text, JsoncDocument::Write(root));
}

std::string DesktopConfigEditor::Unregister(const std::optional<std::string>& text) {
  JsoncValue root = Parse(text);
  // Only the entry goes: if it was the last one, "mcpServers" stays as an empty object. Without
  // any text the result is "{}".
  if (JsoncValue* servers = root.Find(Servers); servers != nullptr && servers->IsObject()) servers->Remove(ServerName);
  return KeepingMark(text, JsoncDocument::Write(root));
}

}  // namespace Ruvex::Gui::AiIntegration
