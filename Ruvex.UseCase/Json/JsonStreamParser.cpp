/*
 * Turns the JSON library's parse events into a tree and passes finished elements of the chosen
 * top-level arrays to a consumer. Each handler returns whether to go on; false stops the parse,
 * with the reason kept as either an error text or the consumer's exception. Parse looks at these
 * two after the run and throws accordingly.
 */
#include "Ruvex.UseCase/Json/JsonStreamParser.h"

#include <algorithm>
#include <exception>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.UseCase/Json/JsonTreeBuilder.h"

namespace Ruvex::UseCase {

namespace {

// Builds the tree, and hands on each element of a streamed top-level array
// as it ends instead of keeping it.
class StreamingTreeBuilder {
 public:
  StreamingTreeBuilder(const std::vector<std::string>& streamedKeys, std::size_t maxDepth,
                       JsonElementConsumer& consumer)
      : streamedKeys_(streamedKeys), maxDepth_(maxDepth), consumer_(consumer) {}

  Json& Root() { return tree_.Root(); }
  const std::string& Error() const { return error_; }
  const std::exception_ptr& ConsumerFailure() const { return consumerFailure_; }

  bool null() { return Scalar(Json(nullptr)); }
  bool boolean(bool value) { return Scalar(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Scalar(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Scalar(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Scalar(Json(value)); }
  bool string(Json::string_t& value) { return Scalar(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return Fail("binary values are not JSON text"); }

  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) {
    // Depth 1 means that only the root is open. This must be worked out before Open, which adds a
    // level.
    const bool streamed =
        tree_.Depth() == 1 && std::find(streamedKeys_.begin(), streamedKeys_.end(), topKey_) != streamedKeys_.end();
    if (!Open(Json::array())) return false;
    if (streamed) {
      // Taken after Open, when the innermost container is the new array itself. Comparing against
      // this pointer separates direct elements from deeper values: in {"k":[{"a":[1]}]} neither 1
      // nor [1] is handed on, only the object around them.
      streamed_ = tree_.Innermost();
      streamedKey_ = topKey_;
      return Consume([&] { consumer_.ArrayStarted(streamedKey_); });
    }
    return true;
  }

  bool key(Json::string_t& name) {
    // Keys of nested objects are left out, as they would replace the name of the top-level member
    // being read.
    if (tree_.Depth() == 1) topKey_ = name;
    tree_.Key(name);
    return true;
  }

  bool end_object() { return Close(); }
  bool end_array() {
    // Forgets the array as it ends, so that later containers are not compared with a stale
    // pointer.
    if (tree_.Innermost() == streamed_) streamed_ = nullptr;
    return Close();
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception& e) { return Fail(e.what()); }

 private:
  bool Scalar(Json&& value) {
    tree_.Add(std::move(value));
    return Completed();
  }

  bool Open(Json&& container) {
    // Checked before the container is added: with a limit of 2, the third nested one is refused.
    if (tree_.Depth() >= maxDepth_)
      return Fail("the document nests deeper than " + std::to_string(maxDepth_) + " levels");
    tree_.Open(std::move(container));
    return true;
  }

  bool Close() {
    tree_.Close();
    return Completed();
  }

  // A value just ended; when it is an element of the streamed array, hand it on.
  bool Completed() {
    if (streamed_ == nullptr || tree_.Innermost() != streamed_) return true;
    // The element is moved out and its slot erased before the consumer runs, so the array in the
    // tree is empty again even if the consumer throws.
    Json element = std::move(streamed_->back());
    streamed_->erase(streamed_->end() - 1);
    return Consume([&] { consumer_.Element(streamedKey_, std::move(element)); });
  }

  template <class F>
  bool Consume(F&& call) {
    try {
      call();
      return true;
    } catch (...) {
      // Kept here so that the exception does not pass through the library's parser; Parse rethrows
      // it.
      consumerFailure_ = std::current_exception();
      return false;
    }
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // The keys and the consumer are held by reference and must outlive the builder, which Parse
  // ensures by keeping it local.
  const std::vector<std::string>& streamedKeys_;
  std::size_t maxDepth_;
  JsonElementConsumer& consumer_;
  JsonTreeBuilder tree_;
  std::string topKey_;
  Json* streamed_ = nullptr;
  std::string streamedKey_;
  std::exception_ptr consumerFailure_;
  std::string error_;
};

}  // namespace

Json JsonStreamParser::Parse(std::istream& in, JsonElementConsumer& consumer) const {
  StreamingTreeBuilder builder(streamedKeys_, maxDepth_, consumer);
  // The last two arguments require the input to end after the value and refuse comments.
  const bool parsed = Json::sax_parse(in, &builder, Json::input_format_t::json, true, false);
  // Must come first: a consumer failure also makes `parsed` false and would otherwise be thrown as
  // malformed JSON.
  if (builder.ConsumerFailure()) std::rethrow_exception(builder.ConsumerFailure());
  if (!parsed) throw Core::Common::FormatException(builder.Error().empty() ? "malformed JSON" : builder.Error());
  return std::move(builder.Root());
}

}  // namespace Ruvex::UseCase
