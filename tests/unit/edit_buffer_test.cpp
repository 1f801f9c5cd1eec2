// tavlorn-edit's content and history against a plain model: a byte vector
// and the stack of its states, on random edit scripts.
#include "edit/edit_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "edit/edit_save.h"
#include "edit/edit_search.h"
#include "patch/patch_options.h"
#include "patch/patch_run.h"
#include "support/captured_channel.h"
#include "support/temp_files.h"

namespace tavlorn {
namespace {

using tavlorn_test::makeTempDir;
using tavlorn_test::readFile;
using tavlorn_test::removeTree;
using tavlorn_test::writeFile;

// A byte of the model, and where FILE had it when it is FILE's byte in
// FILE's order (-1 for a byte an edit put there: a typed or pasted one).
struct ModelByte {
  unsigned char value;
  std::int64_t origin;
};
using Model = std::vector<ModelByte>;

Model modelOf(const std::string& bytes) {
  Model m;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    m.push_back(
        {static_cast<unsigned char>(bytes[i]), static_cast<std::int64_t>(i)});
  return m;
}

std::string randomBytes(std::mt19937& random, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

// The whole content and its marks, read in pieces of random length. After
// a save in place, a byte of FILE as opened that undo brought back is a
// copy (FILE holds another byte now) and marked; so there the marks are
// not compared.
void expectContent(EditBuffer& buffer, const Model& model, std::mt19937& random,
                   bool withMarks = true) {
  ASSERT_EQ(contentSize(buffer), model.size());
  std::vector<unsigned char> bytes(model.size() + 1), marks(model.size() + 1);
  std::uint64_t at = 0;
  while (at < model.size()) {
    std::size_t want = 1 + random() % 70000;
    std::size_t got =
        readContent(buffer, at, bytes.data() + at, want, marks.data() + at);
    ASSERT_GT(got, 0u);
    at += got;
  }
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(bytes[i], model[i].value) << "byte " << i;
    if (withMarks) {
      ASSERT_EQ(marks[i] != 0, model[i].origin < 0) << "mark " << i;
    }
  }
}

// The model's states: [0, current] undo walks back, the rest redo.
struct ModelRun {
  std::vector<Model> states;
  std::size_t current = 0;
  const Model& now() const { return states[current]; }
};

const unsigned char* bytesOf(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// One random edit, undo or redo, on the buffer and the model alike. With
// keepLength, only overwrites within the content, undo and redo.
void randomEdit(EditBuffer& buffer, ModelRun& run, std::mt19937& random,
                bool keepLength) {
  Model m = run.now();
  std::uint64_t size = m.size();
  std::uint64_t at = size ? random() % (size + 1) : 0;
  std::uint64_t length = random() % 3 == 0 ? random() % 5000 : random() % 20;
  if (length > size - at) length = size - at;
  std::string bytes =
      randomBytes(random, random() % 3 == 0 ? 0 : 1 + random() % 40);
  bool changed = true;
  std::uint64_t cursor = 0;
  unsigned kind = random() % 8;
  if (keepLength) {
    kind = kind < 3 ? 1 : kind;
    if (kind == 7 || kind == 3 || kind == 2) kind = 1;
    if (bytes.size() > size - at) bytes.resize(size - at);
  }
  switch (kind) {
    case 0:  // replace
      ASSERT_TRUE(replaceBytes(buffer, at, length, bytesOf(bytes), bytes.size(),
                               EditJoin::alone));
      m.erase(m.begin() + at, m.begin() + at + length);
      for (std::size_t i = 0; i < bytes.size(); ++i)
        m.insert(m.begin() + at + i,
                 {static_cast<unsigned char>(bytes[i]), -1});
      changed = length > 0 || !bytes.empty();
      break;
    case 1:  // overwrite, past the end too
      ASSERT_TRUE(overwriteBytes(buffer, at, bytesOf(bytes), bytes.size(),
                                 EditJoin::alone));
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        ModelByte b = {static_cast<unsigned char>(bytes[i]), -1};
        if (at + i < m.size())
          m[at + i] = b;
        else
          m.push_back(b);
      }
      changed = !bytes.empty();
      break;
    case 2:  // erase
      ASSERT_TRUE(eraseBytes(buffer, at, length));
      m.erase(m.begin() + at, m.begin() + at + length);
      changed = length > 0;
      break;
    case 3: {  // copy, then paste in place of some bytes or between them
      ASSERT_TRUE(copyRange(buffer, at, length));
      Model clip(m.begin() + at, m.begin() + at + length);
      for (ModelByte& b : clip) b.origin = -1;
      std::uint64_t to = size ? random() % (size + 1) : 0;
      std::uint64_t over = random() % 2 ? 0 : random() % 30;
      if (over > size - to) over = size - to;
      ASSERT_TRUE(pastePieces(buffer, to, over));
      m.erase(m.begin() + to, m.begin() + to + over);
      m.insert(m.begin() + to, clip.begin(), clip.end());
      changed = over > 0 || !clip.empty();
      break;
    }
    case 4:
    case 5:  // undo
      ASSERT_EQ(undoStep(buffer, cursor), run.current > 0);
      if (run.current > 0) --run.current;
      changed = false;
      break;
    case 6:  // redo
      ASSERT_EQ(redoStep(buffer, cursor), run.current + 1 < run.states.size());
      if (run.current + 1 < run.states.size()) ++run.current;
      changed = false;
      break;
    default:  // insert
      ASSERT_TRUE(insertBytes(buffer, at, bytesOf(bytes), bytes.size(),
                              EditJoin::alone));
      for (std::size_t i = 0; i < bytes.size(); ++i)
        m.insert(m.begin() + at + i,
                 {static_cast<unsigned char>(bytes[i]), -1});
      changed = !bytes.empty();
      break;
  }
  if (changed) {
    run.states.resize(run.current + 1);
    run.states.push_back(m);
    ++run.current;
  }
}

std::string bytesOfModel(const Model& m) {
  std::string s;
  for (const ModelByte& b : m) s.push_back(static_cast<char>(b.value));
  return s;
}

struct Script {
  unsigned seed;
  std::size_t fileSize;
  int edits;
};

// A FILE of the script's size of random bytes, opened in the buffer, with
// the model's first state; both go when the test ends.
class ScriptTest : public ::testing::TestWithParam<Script> {
 protected:
  void SetUp() override {
    random_.seed(GetParam().seed);
    folder_ = makeTempDir();
    name_ = folder_ + "/file";
    original_ = randomBytes(random_, GetParam().fileSize);
    writeFile(name_, original_);
    ASSERT_TRUE(ok(openBuffer(buffer_, name_.c_str())));
    run_.states = {modelOf(original_)};
  }
  void TearDown() override {
    closeBuffer(buffer_);
    removeTree(folder_);
  }
  std::mt19937 random_;
  std::string folder_, name_, original_;
  static EditBuffer buffer_;
  ModelRun run_;
};
EditBuffer ScriptTest::buffer_;

class EditScripts : public ScriptTest {};

// Every kind of edit, undo and redo in random order: after each, the
// content, its marks and the nearest changed bytes are the model's.
TEST_P(EditScripts, MatchAByteVector) {
  EditBuffer& buffer = buffer_;
  ModelRun& run = run_;
  std::mt19937& random = random_;
  for (int e = 0; e < GetParam().edits; ++e) {
    ASSERT_NO_FATAL_FAILURE(randomEdit(buffer, run, random, false));
    const Model& now = run.now();
    ASSERT_NO_FATAL_FAILURE(expectContent(buffer, now, random)) << "edit " << e;
    ASSERT_EQ(isModified(buffer), run.current != 0) << "edit " << e;
    std::uint64_t from = now.empty() ? 0 : random() % (now.size() + 1);
    std::uint64_t found = 0;
    std::int64_t next = -1, last = -1;
    for (std::uint64_t i = 0; i < now.size(); ++i) {
      if (now[i].origin >= 0) continue;
      if (i < from) last = static_cast<std::int64_t>(i);
      if (i >= from && next < 0) next = static_cast<std::int64_t>(i);
    }
    ASSERT_EQ(findChanged(buffer, from, true, found), next >= 0);
    if (next >= 0) {
      ASSERT_EQ(found, static_cast<std::uint64_t>(next));
    }
    ASSERT_EQ(findChanged(buffer, from, false, found), last >= 0);
    if (last >= 0) {
      ASSERT_EQ(found, static_cast<std::uint64_t>(last));
    }
  }
  EXPECT_TRUE(ok(buffer.file.status));
}

// Files of no byte, of a few, and larger than the window, so that its
// blocks are read past and taken back.
INSTANTIATE_TEST_SUITE_P(
    Scripts, EditScripts,
    ::testing::Values(Script{1, 0, 300}, Script{2, 1, 300}, Script{3, 300, 600},
                      Script{4, 5000, 600}, Script{5, 70000, 400},
                      Script{6, 3 << 20, 40}, Script{7, 12, 2000},
                      Script{8, 100000, 500}));

// The saves run the tavlorn-patch this build made.
void nameThePatch(SaveSpace& space) {
  std::snprintf(space.patchPath, sizeof space.patchPath, "%s",
                TAVLORN_PATCH_TOOL_PATH);
}

// tavlorn-patch run in process on FILE with a diff; what it said, after
// the exit code.
std::string patchWith(const std::string& file, const std::string& diff,
                      bool reverse) {
  PatchOptions options;
  options.file = file.c_str();
  options.dump = diff.c_str();
  options.reverse = reverse;
  options.progress = ProgressWhen::never;
  Channel output = tavlorn_test::capturingChannel();
  Channel messages = tavlorn_test::capturingChannel();
  static PatchRun run;
  PatchExit exit = runPatch(options, run, output, messages);
  return std::to_string(static_cast<int>(exit)) + tavlorn_test::captured;
}

class EditSaves : public ScriptTest {};

// Saves between random edits, and undo and redo across them, some rounds
// keeping the length (saved in place, through the journal) and some not
// (FILE rebuilt): after every save FILE holds the content. Then the
// session's diff gives the content from FILE as opened, and -R of it takes
// the saved FILE back to that.
TEST_P(EditSaves, FileHoldsTheContent) {
  EditBuffer& buffer = buffer_;
  ModelRun& run = run_;
  std::mt19937& random = random_;
  const std::string& name = name_;
  static SaveSpace space;
  nameThePatch(space);
  for (int round = 0; round < GetParam().edits; ++round) {
    bool keepLength = random() % 2 == 0;
    for (int n = 1 + random() % 6; n > 0; --n)
      ASSERT_NO_FATAL_FAILURE(randomEdit(buffer, run, random, keepLength));
    Status saved = saveEdits(buffer, space);
    ASSERT_TRUE(ok(saved)) << textOf(saved.text) << " / " << space.note;
    ASSERT_EQ(readFile(name), bytesOfModel(run.now())) << "round " << round;
    ASSERT_FALSE(isModified(buffer));
    ASSERT_NO_FATAL_FAILURE(expectContent(buffer, run.now(), random, false));
  }
  std::string diff = folder_ + "/session.diff";
  Status written = writeEditsAsDiff(buffer, space, diff.c_str());
  ASSERT_TRUE(ok(written)) << textOf(written.text);
  std::string copy = folder_ + "/copy";
  writeFile(copy, original_);
  EXPECT_EQ(patchWith(copy, diff, false), "0");
  EXPECT_EQ(readFile(copy), bytesOfModel(run.now()));
  EXPECT_EQ(patchWith(name, diff, true), "0");
  EXPECT_EQ(readFile(name), original_);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, EditSaves,
    ::testing::Values(Script{11, 0, 10}, Script{12, 40, 30},
                      Script{13, 3000, 40}, Script{15, 3000, 60},
                      Script{16, 17, 60}, Script{14, 200000, 12}));

// A save finds FILE changed by another program (replaced, grown, or a
// byte the edits depend on changed in place): refused with the message,
// FILE left as the other program made it, the edits kept.
TEST(EditSaves, FileChangedByAnotherProgramIsRefused) {
  struct Change {
    const char* what;
    void (*change)(const std::string& name);
  };
  const Change changes[] = {
      {"replaced",
       [](const std::string& name) {
         writeFile(name + ".new", "0123456789abcdef");
         std::rename((name + ".new").c_str(), name.c_str());
       }},
      {"grown",
       [](const std::string& name) { writeFile(name, "0123456789abcdefX"); }},
      {"a byte beside the edit",
       [](const std::string& name) { writeFile(name, "0123456789abcdeF"); }},
  };
  static EditBuffer buffer;
  static SaveSpace space;
  nameThePatch(space);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    std::string folder = makeTempDir();
    std::string name = folder + "/file";
    writeFile(name, "0123456789abcdef");
    // Readable by its owner alone: so must "save as" be.
    ASSERT_EQ(chmod(name.c_str(), 0600), 0);
    ASSERT_TRUE(ok(openBuffer(buffer, name.c_str())));
    unsigned char z = 'Z';
    ASSERT_TRUE(overwriteBytes(buffer, 14, &z, 1, EditJoin::alone));
    // On the screen: the editor has read the line.
    unsigned char shown[16];
    ASSERT_EQ(readContent(buffer, 0, shown, 16, nullptr), 16u);
    c.change(name);
    std::string after = readFile(name);
    Status saved = saveEdits(buffer, space);
    EXPECT_EQ(saved.fault, Fault::changed);
    EXPECT_STREQ(textOf(saved.text),
                 "was changed by another program since it was read; save it "
                 "as another file");
    EXPECT_EQ(readFile(name), after);
    EXPECT_TRUE(isModified(buffer));
    std::string other = folder + "/other";
    ASSERT_TRUE(ok(saveEditsAs(buffer, space, other.c_str())));
    EXPECT_EQ(readFile(other), "0123456789abcdZf");
    struct stat info;
    ASSERT_EQ(stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    closeBuffer(buffer);
    removeTree(folder);
  }
}

// The search of the content, edited or not, forward and backward, for
// literal, masked and case-blind patterns, across the search's blocks: the
// hits a plain search of the model finds.
TEST(EditSearch, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(21);
  std::string folder = makeTempDir();
  std::string name = folder + "/file";
  // Few letters, so that the patterns occur often; more than two blocks.
  std::string original(600000, 'a');
  for (char& c : original) c = static_cast<char>("abcAB\x00"[random() % 6]);
  writeFile(name, original);
  static EditBuffer buffer;
  static ContentSearch search;
  ASSERT_TRUE(ok(openBuffer(buffer, name.c_str())));
  ModelRun run;
  run.states = {modelOf(original)};
  const char* patterns[] = {"\"abcab\"", "\"ABCab\"i", "61 ?2 6?",
                            "41 42 41 42 41 42 41"};
  for (int round = 0; round < 12; ++round) {
    for (int n = 0; n < 20; ++n)
      ASSERT_NO_FATAL_FAILURE(randomEdit(buffer, run, random, false));
    std::string content = bytesOfModel(run.now());
    for (const char* text : patterns) {
      ASSERT_EQ(readSearchText(search, text), nullptr) << text;
      std::vector<std::uint64_t> hits;
      for (std::uint64_t at = 0; at + search.pattern.length <= content.size();
           ++at)
        if (matchesAt(search.pattern, bytesOf(content) + at))
          hits.push_back(at);
      for (int probe = 0; probe < 8; ++probe) {
        std::uint64_t from = random() % (content.size() + 1);
        if (probe == 0) from = 262144 - 2;  // across the first block's end
        std::uint64_t hit = 0;
        auto next = std::lower_bound(hits.begin(), hits.end(), from);
        SearchAnswer forward = searchContent(buffer, search, from, true, hit);
        ASSERT_EQ(forward == SearchAnswer::found, next != hits.end()) << text;
        if (next != hits.end()) {
          ASSERT_EQ(hit, *next) << text << " from " << from;
        }
        SearchAnswer backward = searchContent(buffer, search, from, false, hit);
        ASSERT_EQ(backward == SearchAnswer::found, next != hits.begin())
            << text;
        if (next != hits.begin()) {
          ASSERT_EQ(hit, *(next - 1)) << text << " before " << from;
        }
      }
    }
  }
  const char* wrong[][2] = {
      {"4G", "column 2: not a hexadecimal digit, ? or blank"},
      {"414", "column 3: a byte needs two digits"},
      {"?? ??", "nothing but wildcards: it would match anywhere"},
      {"\"ab", "a text ends with a double quote"},
      {"\"\"", "the pattern is empty"},
      {"", "the pattern is empty"}};
  for (const auto& w : wrong) {
    const char* said = readSearchText(search, w[0]);
    ASSERT_NE(said, nullptr) << w[0];
    EXPECT_STREQ(said, w[1]) << w[0];
  }
  closeBuffer(buffer);
  removeTree(folder);
}

// Keystrokes that continue one another are one step: a typed run of pairs
// (digit by digit), in overwrite and in insert mode, is undone at once,
// and a save, an undo or another kind of edit starts a new step.
TEST(EditKeystrokes, ATypedRunIsOneStep) {
  std::string folder = makeTempDir();
  std::string name = folder + "/file";
  writeFile(name, "0123456789");
  static EditBuffer buffer;
  ASSERT_TRUE(ok(openBuffer(buffer, name.c_str())));
  auto content = [&] {
    std::string s(contentSize(buffer), '\0');
    readContent(buffer, 0, reinterpret_cast<unsigned char*>(&s[0]), s.size(),
                nullptr);
    return s;
  };
  auto type = [&](std::uint64_t at, unsigned char first, unsigned char second,
                  bool insert) {
    // The first digit puts the high nibble in, the second the whole pair.
    if (insert)
      ASSERT_TRUE(insertBytes(buffer, at, &first, 1, EditJoin::keystroke));
    else
      ASSERT_TRUE(overwriteBytes(buffer, at, &first, 1, EditJoin::keystroke));
    ASSERT_TRUE(overwriteBytes(buffer, at, &second, 1, EditJoin::keystroke));
  };
  type(2, 0x40, 0x41, false);
  type(3, 0x40, 0x42, false);
  type(4, 0x40, 0x43, false);
  EXPECT_EQ(content(), "01ABC56789");
  std::uint64_t cursor = 0;
  ASSERT_TRUE(undoStep(buffer, cursor));
  EXPECT_EQ(content(), "0123456789");
  EXPECT_EQ(cursor, 2u);
  EXPECT_FALSE(undoStep(buffer, cursor));
  ASSERT_TRUE(redoStep(buffer, cursor));
  EXPECT_EQ(content(), "01ABC56789");
  EXPECT_EQ(cursor, 5u);

  // After a redo the next keystroke starts its own step.
  type(5, 0x50, 0x5A, true);
  type(6, 0x50, 0x59, true);
  EXPECT_EQ(content(), "01ABCZY56789");
  ASSERT_TRUE(undoStep(buffer, cursor));
  EXPECT_EQ(content(), "01ABC56789");

  // An overwrite does not continue an insertion, nor one elsewhere.
  type(5, 0x50, 0x5A, true);
  type(6, 0x60, 0x61, false);
  type(0, 0x70, 0x78, false);
  EXPECT_EQ(content(), "x1ABCZa6789");
  ASSERT_TRUE(undoStep(buffer, cursor));
  EXPECT_EQ(content(), "01ABCZa6789");
  ASSERT_TRUE(undoStep(buffer, cursor));
  EXPECT_EQ(content(), "01ABCZ56789");

  // A keystroke does not join across the point where FILE held the content.
  buffer.saved = buffer.done;
  EXPECT_FALSE(isModified(buffer));
  type(6, 0x30, 0x31, false);
  EXPECT_TRUE(isModified(buffer));
  ASSERT_TRUE(undoStep(buffer, cursor));
  EXPECT_FALSE(isModified(buffer));
  EXPECT_EQ(content(), "01ABCZ56789");
  closeBuffer(buffer);
  removeTree(folder);
}

// A FILE cut short under the editor reads as zeros where its bytes went,
// and the window says so; nothing crashes.
TEST(EditWindow, FileCutShortUnderTheEditor) {
  std::string folder = makeTempDir();
  std::string name = folder + "/file";
  std::mt19937 random(9);
  writeFile(name, randomBytes(random, 200000));
  static EditBuffer buffer;
  ASSERT_TRUE(ok(openBuffer(buffer, name.c_str())));
  writeFile(name, "short");
  std::vector<unsigned char> bytes(200000, 0xEE);
  EXPECT_EQ(readContent(buffer, 0, bytes.data(), bytes.size(), nullptr),
            200000u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "short");
  EXPECT_EQ(bytes[150000], 0);
  EXPECT_EQ(buffer.file.status.fault, Fault::changed);
  EXPECT_STREQ(textOf(buffer.file.status.text),
               "is shorter than when it was opened");
  closeBuffer(buffer);
  removeTree(folder);
}

}  // namespace
}  // namespace tavlorn
