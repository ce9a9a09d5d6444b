// Damaged and lying encryption data: each is a clear workbook error, found
// before anything is sized by it, never a crash or a hang.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/CfbNode.h"
#include "Ruvex.Excel/Formats/CompoundFileWriter.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/tests/Crypto/ProtectedFixtures.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Formats::CfbNode;
using Testing::Fixture;
using Testing::kFixturePassword;
using Testing::kLegacyFixturePassword;

// Gives a fixture as an editable tree, so a test can replace or remove single streams and write
// the rest back untouched.
CfbNode TreeOf(const std::string& fixture) {
  std::ifstream in(Fixture(fixture), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return CfbNode::FromFile(*Formats::CompoundFile::Read(bytes.str()));
}

// What reading the workbook with this password ends in.
std::string Outcome(const std::string& path, const std::optional<std::string>& password) {
  // Handlers are tried in order, so std::exception has to stay last, or it would take the types
  // derived from it. The text "other: " matches no expected result in these tests, so an
  // unforeseen exception fails the comparison and shows its message.
  try {
    ExcelReader::ReadSheetNames(path, password);
    return "read";
  } catch (const CorruptWorkbookException&) {
    return "corrupt";
  } catch (const UnsupportedWorkbookFormatException& e) {
    return "unsupported: " + e.Reason();
  } catch (const WrongWorkbookPasswordException&) {
    return "wrong password";
  } catch (const EncryptedWorkbookException&) {
    return "encrypted";
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
}

// The English reason, word for word.
std::string Unsupported(const std::string& label) {
  // Holds only while the language is English, which the fixture's SetUp sees to.
  return "unsupported: Unsupported workbook format (" + label + "). Re-save it as .xlsx in Excel";
}

// `text` with the first `from` replaced by `to`; the test fails when there is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The value of an attribute replaced, whatever it was.
std::string WithAttribute(const std::string& text, const std::string& name, const std::string& value) {
  // The search takes the first place where the name is followed by an equals sign and a quote. An
  // attribute that stands in several elements is changed in the first of them and keeps its later
  // values.
  const std::size_t start = text.find(name + "=\"");
  EXPECT_NE(start, std::string::npos) << name;
  if (start == std::string::npos) return text;
  // Skips the name and the two characters after it. For spinCount="1000" that is 9 + 2 = 11
  // characters, which lands on the first digit; the old value then runs to the next quote.
  const std::size_t from = start + name.size() + 2;
  return text.substr(0, from) + value + text.substr(text.find('"', from));
}

class HostileEncryptionTests : public ::testing::Test {
 protected:
  // The expected reasons are English, and the language outlives a test, so it is saved here and
  // restored in TearDown. A derived fixture with its own SetUp has to call this one.
  void SetUp() override {
    saved_ = Localization::Loc::Language();
    Localization::Loc::SetLanguage("en");
  }
  void TearDown() override { Localization::Loc::SetLanguage(saved_); }

  std::string Write(const std::string& name, const CfbNode& tree) {
    return folder_.File(name, Formats::CompoundFileWriter::Write(tree));
  }

  std::string saved_;
  Testing::TempFolder folder_;
};

TEST_F(HostileEncryptionTests, DamagedOrLyingPackageEncryption) {
  // The SHA-1 fixture: 1,000 rounds, so that every case runs quickly.
  const CfbNode agile = TreeOf("protected_agile_sha1.xlsx");
  const std::string info = agile.Find("EncryptionInfo")->Data;
  const std::string package = agile.Find("EncryptedPackage")->Data;
  const std::string size = package.substr(0, 8);
  std::string flipped = package;
  // One bit in the middle of the package. The encryption info stays whole, so the password is
  // still accepted and the damage has to be caught by the integrity code.
  flipped[package.size() / 2] = static_cast<char>(flipped[package.size() / 2] ^ 0x01);
  std::string huge = package, longer = package;
  // The package starts with the size of the decrypted data as 8 little-endian bytes. This claims 1
  // TiB, which must be refused before a buffer of that size is asked for.
  Formats::StoreLE(huge, 0, std::uint64_t{1} << 40);
  // A lie of just 8 bytes: the stream's full length is claimed, but its first 8 bytes are the size
  // field itself and hold no data.
  Formats::StoreLE(longer, 0, static_cast<std::uint64_t>(package.size()));
  std::string extensible = info, unknown = info;
  // The info starts with two 16-bit version numbers. A second number of 3 marks extensible
  // encryption, a known scheme that is refused by name.
  Formats::StoreLE(extensible, 2, std::uint16_t{3});
  // Overwrites both version numbers with 9, a pair that belongs to no scheme, so the result is
  // corruption and not an unsupported format.
  Formats::StoreLE(unknown, 0, std::uint32_t{0x00090009});

  // Damage and lies end in "corrupt", while a well-formed choice the reader does not support is
  // named in its refusal. Two rows sit close to a limit: a spin count of 40000000000 does not fit
  // in 32 bits, whose largest value is 4294967295, and 10000001 fits but is still refused. A long
  // label is cut to 60 characters plus "...": the words before the hash name take 31, so 29 of the
  // thousand letters remain.
  struct Case {
    const char* name;
    std::string info;
    std::string package;
    std::string expected;
  } cases[] = {
      {"info of 6 bytes", info.substr(0, 6), package, "corrupt"},
      {"info cut in the XML", info.substr(0, info.size() / 2), package, "corrupt"},
      {"info of an unknown version", unknown, package, "corrupt"},
      {"info far too long", info + std::string(2u << 20, ' '), package, "corrupt"},
      {"spin count beyond 32 bits", WithAttribute(info, "spinCount", "40000000000"), package, "corrupt"},
      {"spin count beyond the limit", WithAttribute(info, "spinCount", "10000001"), package, "corrupt"},
      {"negative spin count", WithAttribute(info, "spinCount", "-1"), package, "corrupt"},
      {"key size that lies", WithAttribute(info, "keyBits", "100"), package, "corrupt"},
      {"salt size that lies", WithAttribute(info, "saltSize", "32"), package, "corrupt"},
      {"hash size that lies", WithAttribute(info, "hashSize", "64"), package, "corrupt"},
      {"block size that lies", WithAttribute(info, "blockSize", "65536"), package, "corrupt"},
      {"salt that is no base64", WithAttribute(info, "saltValue", "!!!!"), package, "corrupt"},
      {"key value cut short", WithAttribute(info, "encryptedKeyValue", "AAAA"), package, "corrupt"},
      {"unknown chaining", WithAttribute(info, "cipherChaining", "ChainingModeXYZ"), package, "corrupt"},
      {"package size far beyond", info, huge, "corrupt"},
      {"package size beyond the data", info, longer, "corrupt"},
      {"package of 5 bytes", info, package.substr(0, 5), "corrupt"},
      {"last segment cut short", info, package.substr(0, package.size() - 5), "corrupt"},
      {"package damaged (integrity code)", info, flipped, "corrupt"},
      {"extensible encryption", extensible, package, Unsupported("ECMA-376 extensible encryption")},
      {"another hash", WithAttribute(info, "hashAlgorithm", "WHIRLPOOL"), package,
       Unsupported("ECMA-376 agile encryption with WHIRLPOOL")},
      {"a hash name of a thousand letters", WithAttribute(info, "hashAlgorithm", std::string(1000, 'X')), package,
       Unsupported(("ECMA-376 agile encryption with " + std::string(1000, 'X')).substr(0, 60) + "...")},
      {"another cipher", WithAttribute(info, "cipherAlgorithm", "RC2"), package,
       Unsupported("ECMA-376 agile encryption with RC2")},
      {"a cipher without a name", WithAttribute(info, "cipherAlgorithm", ""), package,
       Unsupported("ECMA-376 agile encryption with an unnamed cipher")},
      {"a hash without a name", WithAttribute(info, "hashAlgorithm", ""), package,
       Unsupported("ECMA-376 agile encryption with an unnamed hash")},
      {"a certificate only", Replaced(info, "keyEncryptor/password\"><", "keyEncryptor/certificate\"><"), package,
       Unsupported("ECMA-376 agile encryption without a password")},
  };
  for (const auto& c : cases) {
    // Each case starts from an intact copy, so its result comes from the one change named in the
    // row.
    CfbNode tree = agile;
    tree.PutStream("EncryptionInfo", c.info);
    tree.PutStream("EncryptedPackage", c.package);
    const std::string path = Write("case.xlsx", tree);
    EXPECT_EQ(Outcome(path, kFixturePassword), c.expected) << c.name;
    // Without a password the answer is "encrypted" for all these cases, the unsupported ones
    // included: the missing password is reported ahead of what is wrong with the encryption data.
    EXPECT_EQ(Outcome(path, std::nullopt), "encrypted") << c.name;
    std::filesystem::remove(path);
  }

  {
    // A lower limit in force (as a fuzzer sets one) refuses what lies above it.
    const Crypto::PasswordKeyDerivation::LimitOverride limit(999);
    // The fixture needs 1,000 rounds, one more than the limit in force. The password is right, so
    // the refusal comes from the limit alone.
    EXPECT_EQ(Outcome(Fixture("protected_agile_sha1.xlsx"), kFixturePassword), "corrupt");
  }
  // The override ended with its block, and the same file and password read again. This also shows
  // that the small fixture is valid to begin with.
  EXPECT_EQ(Outcome(Fixture("protected_agile_sha1.xlsx"), kFixturePassword), "read");

  // A package without its encryption info cannot be opened by any password, so it is corrupt even
  // when one is given.
  CfbNode missing = agile;
  missing.Remove("EncryptionInfo");
  EXPECT_EQ(Outcome(Write("missing.xlsx", missing), kFixturePassword), "corrupt");
  // The name is split into two literals because a hex escape takes in all the hex digits that
  // follow: in one piece, the "Da" of the name would become part of the character code.
  missing.Children.push_back(
      CfbNode::Storage("\x06"
                       "DataSpaces"));
  // The info is still missing; the added storage alone turns "corrupt" into the refusal that names
  // rights management.
  EXPECT_EQ(Outcome(Write("irm.xlsx", missing), kFixturePassword), Unsupported("Information Rights Management (IRM)"));
}

TEST_F(HostileEncryptionTests, DamagedStandardEncryption) {
  const CfbNode standard = TreeOf("protected_standard.xlsx");
  const std::string info = standard.Find("EncryptionInfo")->Data;
  // The info holds the version at byte 0, flags at 4 and the header size at 8. The header starts
  // at 12 and the verifier follows it, which the offsets below rely on.
  const std::uint32_t headerSize = Formats::LoadU32(info, 8);
  std::string lyingHeader = info, external = info, rc4 = info;
  Formats::StoreLE(lyingHeader, 8, std::uint32_t{0xFFFFFF00});
  // Sets one more flag and keeps the others, so the rest of the info still describes a standard
  // AES encryption.
  Formats::StoreLE(external, 4, Formats::LoadU32(info, 4) | 0x10);
  // The algorithm id stands 8 bytes into the header, at byte 20 of the info.
  Formats::StoreLE(rc4, 12 + 8, std::uint32_t{0x6801});
  // The cut verifier keeps 30 bytes after the header: enough for the salt and its size, 20 bytes,
  // but not for the 16 encrypted bytes after them.
  struct Case {
    const char* name;
    std::string info;
    std::string expected;
  } cases[] = {
      {"header size that lies", lyingHeader, "corrupt"},
      {"verifier cut short", info.substr(0, 12 + headerSize + 30), "corrupt"},
      {"external provider", external, Unsupported("ECMA-376 encryption by an external provider")},
      {"not AES", rc4, Unsupported("ECMA-376 standard encryption without AES")},
  };
  for (const auto& c : cases) {
    CfbNode tree = standard;
    tree.PutStream("EncryptionInfo", c.info);
    EXPECT_EQ(Outcome(Write(std::string(c.name) + ".xlsx", tree), kFixturePassword), c.expected) << c.name;
  }
}

// The workbook stream of the RC4 CryptoAPI fixture with its FILEPASS record
// (right after the BOF) changed.
class FilePassCases : public HostileEncryptionTests {
 protected:
  void SetUp() override {
    // Has to come first, as it switches to the English texts that the expected reasons are
    // compared with.
    HostileEncryptionTests::SetUp();
    tree_ = TreeOf("protected_cryptoapi.xls");
    stream_ = tree_.Find("Workbook")->Data;
    at_ = 4 + Formats::LoadU16(stream_, 2);
    // The helpers below cut the stream at these offsets. A fatal failure in SetUp keeps the test
    // body from running on a stream laid out in another way.
    ASSERT_EQ(Formats::LoadU16(stream_, at_), 0x002F);
    length_ = Formats::LoadU16(stream_, at_ + 2);
  }
  // The record's data without its 4-byte header, so offsets in it count from the encryption type.
  std::string Body() const { return stream_.substr(at_ + 4, length_); }
  // The stream with the FILEPASS record's data (and its length) replaced.
  std::string WithBody(const std::string& body, std::optional<std::uint16_t> declared = std::nullopt) const {
    // Keeps the record id and rewrites the length, which follows the new data unless `declared`
    // makes it lie. Later records move with the size of the data but are not changed, so positions
    // stored in them keep their old values.
    std::string header = stream_.substr(at_, 4);
    Formats::StoreLE(header, 2, declared.value_or(static_cast<std::uint16_t>(body.size())));
    return stream_.substr(0, at_) + header + body + stream_.substr(at_ + 4 + length_);
  }
  // Puts the stream in a copy of the tree, so tree_ stays as loaded and one test can write many
  // variants.
  std::string Path(const std::string& name, const std::string& stream) {
    CfbNode tree = tree_;
    tree.PutStream("Workbook", stream);
    return Write(name, tree);
  }

  CfbNode tree_;
  std::string stream_;
  // Where the FILEPASS header starts in stream_. Like length_, which leaves out the 4 bytes of
  // that header, it is valid once SetUp has run.
  std::size_t at_ = 0;
  std::size_t length_ = 0;
};

TEST_F(FilePassCases, DamagedFilePassRecords) {
  // In the record's data the type takes bytes 0 and 1, the version starts at 2, the flags at 6,
  // the header size at 10 and the header itself at 14.
  std::string hugeHeader = Body(), badKey = Body(), badVersion = Body();
  Formats::StoreLE(hugeHeader, 10, std::uint32_t{0x7FFFFFFF});
  // The key size is the fifth 32-bit field of the header, hence 16 bytes in.
  Formats::StoreLE(badKey, 14 + 16, std::uint32_t{1000});
  Formats::StoreLE(badVersion, 2, std::uint32_t{0x00090009});
  // Two rows reach past the end in different ways. One keeps the true length but ends the stream
  // after 20 bytes of data; the other keeps all the data and 100 bytes more but declares 65535.
  // The version row is no damage: its two halves are both 9, named as "9.9" in the refusal.
  struct Case {
    const char* name;
    std::string stream;
    std::string expected;
  } cases[] = {
      {"type only", WithBody(Body().substr(0, 2)), "corrupt"},
      {"one byte", WithBody(Body().substr(0, 1)), "corrupt"},
      {"header size beyond the record", WithBody(hugeHeader), "corrupt"},
      {"key size out of range", WithBody(badKey), "corrupt"},
      {"verifier cut short", WithBody(Body().substr(0, Body().size() - 10)), "corrupt"},
      {"record longer than the stream", stream_.substr(0, at_ + 4 + 20), "corrupt"},
      {"length beyond the stream", WithBody(Body(), 0xFFFF).substr(0, at_ + 4 + length_ + 100), "corrupt"},
      {"unknown version", WithBody(badVersion), Unsupported("RC4 encryption version 9.9")},
  };
  for (const auto& c : cases) {
    const std::string path = Path("case.xls", c.stream);
    // Damage does not hide the protection: even one byte of data, too short to hold the type,
    // still counts as encrypted.
    EXPECT_TRUE(WorkbookCrypto::IsEncrypted(path)) << c.name;
    EXPECT_EQ(Outcome(path, kLegacyFixturePassword), c.expected) << c.name;
    // As with packages, a missing password is reported before the damage, which shows once a
    // password is given.
    EXPECT_EQ(Outcome(path, std::nullopt), "encrypted") << c.name;
    std::filesystem::remove(path);
  }
}

// Types other than 0 (XOR obfuscation) and 1 (RC4) are no scheme any
// password opens: refused as what they are, without asking for a password.
TEST_F(FilePassCases, UnknownEncryptionTypesAreNamedAsSuch) {
  for (const std::uint16_t type : {std::uint16_t{2}, std::uint16_t{0xFFFF}}) {
    std::string body = Body();
    // Just the type changes; the data behind it is still that of a valid RC4 record, so the type
    // alone must decide.
    Formats::StoreLE(body, 0, type);
    const std::string path = Path("type.xls", WithBody(body));
    // Room for "0x", four digits and the closing zero, 7 characters in all. Type 2 gives "0x0002".
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(type));
    const std::string expected = Unsupported("an .xls with an unknown encryption type (" + std::string(hex) + ")");
    // Must be false, or a caller would ask for a password that cannot help. The outcome below is
    // therefore the same with and without one.
    EXPECT_FALSE(WorkbookCrypto::IsEncrypted(path)) << type;
    EXPECT_EQ(Outcome(path, kLegacyFixturePassword), expected) << type;
    EXPECT_EQ(Outcome(path, std::nullopt), expected) << type;
    std::filesystem::remove(path);
  }
  // Type 0 is known and gets the label of the old format, not the one for unknown types, although
  // the data behind it is not that of an XOR record.
  std::string xorBody = Body();
  Formats::StoreLE(xorBody, 0, std::uint16_t{0});
  EXPECT_EQ(Outcome(Path("xor.xls", WithBody(xorBody)), std::nullopt),
            Unsupported("an .xls with an old encryption format"));
}

// The password opens the stream, which then holds a FILEPASS record of its
// own: damage, not a protection the user could lift.
TEST_F(HostileEncryptionTests, ASecondFilePassBehindTheRightPasswordIsCorruption) {
  const std::string path = Fixture("protected_second_filepass.xls");
  EXPECT_EQ(Outcome(path, kLegacyFixturePassword), "corrupt");
  // The second FILEPASS shows up in the decrypted stream, so a wrong password has to be reported
  // as such and not as damage.
  EXPECT_EQ(Outcome(path, "wrong"), "wrong password");
  EXPECT_EQ(Outcome(path, std::nullopt), "encrypted");
  // Kept decrypted by a run's scope, it is the same damage.
  auto scope = WorkbookCrypto::BeginDecryptionReuse();
  EXPECT_EQ(Outcome(path, kLegacyFixturePassword), "corrupt");
  // Read twice inside the scope, so that a reading which finds bytes already kept must end like
  // the one that decrypted them.
  EXPECT_EQ(Outcome(path, kLegacyFixturePassword), "corrupt");
}

// The decrypted stream goes back into a compound file with every other entry
// as the file holds it, names the format forbids included; entries whose
// names clash once case is ignored cannot be held again, and the book is a
// corrupt workbook that names its file, never a failure of the writer.
TEST_F(HostileEncryptionTests, EntriesOfTheProtectedFileAreKeptAsTheyWere) {
  const std::string odd = Fixture("protected_odd_names.xls");
  EXPECT_EQ(Outcome(odd, kLegacyFixturePassword), "read");
  // The odd entries must not disturb the workbook itself, which gives the same sheet names as the
  // unprotected file.
  EXPECT_EQ(ExcelReader::ReadSheetNames(odd, kLegacyFixturePassword),
            ExcelReader::ReadSheetNames(Fixture("protected_plain.xls"), std::nullopt));
  // Decrypts to the bytes of a whole compound file and parses them again, so the checks below see
  // what was really written.
  const auto plain = Formats::CompoundFile::Read(
      WorkbookCrypto::DecryptLegacyXlsToPlain(*WorkbookCrypto::OpenCfbFile(odd), odd, kLegacyFixturePassword));
  const CfbNode source = TreeOf("protected_odd_names.xls");
  // The format forbids "/", ":" and "!" in a name and allows at most 31 characters, so 32 letters
  // are one too many. Such entries must still be found by name with their data unchanged.
  for (const std::string& name : std::vector<std::string>{"odd/name:with!marks", "", std::string(32, 'N')}) {
    const Formats::CfbEntry* entry = plain->Find(plain->Root(), name);
    ASSERT_NE(entry, nullptr) << '"' << name << '"';
    EXPECT_EQ(plain->ReadStream(*entry), source.Find(name)->Data);
  }

  const std::string clashing = Fixture("protected_clashing_names.xls");
  try {
    ExcelReader::ReadSheetNames(clashing, kLegacyFixturePassword);
    ADD_FAILURE() << "read";
  } catch (const CorruptWorkbookException& e) {
    EXPECT_EQ(e.Path(), clashing);
    // The message has to name the file, since the clash comes up while the plain copy is written,
    // where the path could easily get lost.
    EXPECT_NE(std::string(e.what()).find(clashing), std::string::npos) << e.what();
  }
  // Without a password nothing is decrypted, so the clash is not reached.
  EXPECT_EQ(Outcome(clashing, std::nullopt), "encrypted");
}

TEST_F(FilePassCases, FilePassIsLookedForAmongTheFirstEightRecordsOfTheGlobals) {
  const std::string bof = stream_.substr(0, at_);
  const std::string filePass = stream_.substr(at_, 4 + length_);
  // The length is given because the literal contains zero bytes, at the first of which a plain C
  // string would end. The record has the id 0x00E2 and no data.
  const std::string interfaceEnd("\xE2\x00\x00\x00", 4);
  std::string ninth = bof;
  // The BOF is record 1 and the seven fillers are records 2 to 8, which makes FILEPASS the ninth,
  // one beyond the search. Six fillers below make it the eighth, the last one looked at.
  for (int k = 0; k < 7; ++k) ninth += interfaceEnd;
  ninth += filePass + std::string("\x0A\x00\x00\x00", 4);
  // FILEPASS is the third record here, well within eight, so it is the second BOF that ends the
  // search.
  std::string afterSecondBof = bof + bof + filePass;
  std::string eighth = bof;
  for (int k = 0; k < 6; ++k) eighth += interfaceEnd;
  eighth += filePass;

  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(Path("ninth.xls", ninth)));
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(Path("second-bof.xls", afterSecondBof)));
  EXPECT_TRUE(WorkbookCrypto::IsEncrypted(Path("eighth.xls", eighth)));
  // When no FILEPASS is found the stream comes back byte for byte and the password is not tested,
  // so "x" does no harm. The same holds for a stream that ends after its BOF and for an empty one.
  EXPECT_EQ(WorkbookCrypto::DecryptWorkbookStream(ninth, "p", "x"), ninth);
  EXPECT_EQ(WorkbookCrypto::DecryptWorkbookStream(bof, "p", "x"), bof) << "a stream of only a BOF";
  EXPECT_EQ(WorkbookCrypto::DecryptWorkbookStream("", "p", "x"), "");
}

TEST_F(FilePassCases, AFilePassFoundLaterThanUsualIsDecryptedWhereItStands) {
  // The fifth record: BOF, InterfaceHdr, MMS and InterfaceEnd stand plain before it.
  const std::string path = Fixture("protected_cryptoapi_late.xls");
  const std::string encrypted = TreeOf("protected_cryptoapi_late.xls").Find("Workbook")->Data;
  const std::string plain = TreeOf("protected_plain.xls").Find("Workbook")->Data;
  EXPECT_TRUE(WorkbookCrypto::IsEncrypted(path));
  const std::string decrypted = WorkbookCrypto::DecryptWorkbookStream(encrypted, path, kLegacyFixturePassword);
  // The same records as the plain workbook; the sheet positions are those
  // stored in the file, which counted the FILEPASS record.
  const std::size_t filePassBytes = encrypted.size() - plain.size();
  ASSERT_EQ(decrypted.size(), plain.size());
  std::string expected = plain;
  // Walks from record to record by 4 plus the data length; the condition makes sure a full header
  // is left to read.
  for (std::size_t at = 0; at + 4 <= expected.size(); at += 4 + Formats::LoadU16(expected, at + 2)) {
    // Record 0x0085 describes a sheet, and its data begins with the position of that sheet in the
    // stream. Decryption takes FILEPASS out but leaves these positions alone: with a FILEPASS of
    // 200 bytes, a sheet at 1000 in the plain workbook is still stored as 1200.
    if (Formats::LoadU16(expected, at) == 0x0085) {
      Formats::StoreLE(expected, at + 4,
                       static_cast<std::uint32_t>(Formats::LoadU32(expected, at + 4) + filePassBytes));
    }
  }
  // Matching the whole stream shows that the plain records before FILEPASS were left as they were
  // and that decryption of those after it started at the right place.
  EXPECT_TRUE(decrypted == expected);
  EXPECT_THROW(WorkbookCrypto::DecryptWorkbookStream(encrypted, path, "wrong"), WrongWorkbookPasswordException);
  EXPECT_EQ(Outcome(path, kLegacyFixturePassword), "read") << "decrypted, then read by the legacy reader";
}

}  // namespace
}  // namespace Ruvex::Excel
