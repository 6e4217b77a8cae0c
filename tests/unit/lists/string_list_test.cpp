// The StringList engine: name shaping, lookup with abbreviations, in-place
// replacement, deletion, growth in 2048-byte steps and bounded walks.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lists/lists.h"
#include "os/console.h"

namespace kesh {
namespace {

struct TestList {
  std::vector<char> storage;
  std::uint32_t size;
  std::uint16_t sizeOption = 0;
  StringList list;
  explicit TestList(ListKind kind, std::size_t initial = 2048, std::size_t limit = 65536)
      : storage(limit, '\0'), size(static_cast<std::uint32_t>(initial)) {
    list = StringList{std::span<char>(storage), &size, kind, &sizeOption};
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (auto e : ListEntries(list)) out.emplace_back(e);
    return out;
  }
  std::string Value(std::string_view name) const {
    auto v = ListLookup(list, name);
    return v ? std::string(*v) : "<none>";
  }
};

using Strings = std::vector<std::string>;

TEST(ListSet, ShapesEnvironmentAndAliasTexts) {
  struct Case {
    ListKind kind;
    const char* text;
    const char* stored;
  } cases[] = {
      // A new variable keeps the case typed (Linux programs read names exactly).
      {ListKind::Environment, "a b=c d", "a b=c d"},    {ListKind::Environment, "http_proxy=x", "http_proxy=x"},
      {ListKind::Alias, "ll  =  dir /w", "ll=dir /w"},  {ListKind::Alias, "ll dir /w", "ll=dir /w"},
      {ListKind::Alias, "Ll\t=\tdir", "Ll=dir"},        {ListKind::Alias, "x=`echo a^&b`", "x=echo a^&b"},
      {ListKind::Alias, "y=`open only", "y=open only"}, {ListKind::Alias, "z=not `quoted`", "z=not `quoted`"},
  };
  for (const Case& c : cases) {
    TestList t(c.kind);
    EXPECT_EQ(ListSet(t.list, c.text), 0) << c.text;
    EXPECT_EQ(t.Entries(), Strings{c.stored}) << c.text;
  }
}

TEST(ListLookup, MatchesNamesWithoutCaseAndAliasAbbreviations) {
  TestList aliases(ListKind::Alias);
  ASSERT_EQ(ListSet(aliases.list, "di*r=dir"), 0);
  ASSERT_EQ(ListSet(aliases.list, "go=cd"), 0);
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"d", "<none>"}, {"di", "dir"},         {"DIR", "dir"},  {"dirx", "<none>"},
      {"di*r", "dir"}, {"go=anything", "cd"}, {"g", "<none>"}, {"gox", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(aliases.Value(c.name), c.value) << c.name;

  TestList env(ListKind::Environment);
  ASSERT_EQ(ListSet(env.list, "di*r=x"), 0);
  EXPECT_EQ(env.Value("di"), "<none>");  // environment names never abbreviate
  EXPECT_EQ(env.Value("Di*R"), "x");
  ASSERT_EQ(ListSet(env.list, "[x]=y"), 0);
  EXPECT_EQ(env.Value("{x}"), "<none>");  // only a to z change case
  ASSERT_EQ(ListSet(env.list, "caf\xc3\xa9=utf8"), 0);
  EXPECT_EQ(env.Value("CAF\xc3\xa9"), "utf8");  // multi-byte text untouched, found without case
  // Changed, a variable keeps the case of its name as stored.
  ASSERT_EQ(ListSet(env.list, "Path=C:\\bin"), 0);
  ASSERT_EQ(ListSet(env.list, "PATH=C:\\usr\\bin"), 0);
  EXPECT_EQ(env.Entries().back(), "Path=C:\\usr\\bin");
}

TEST(ListUpper, MapsCodePage437LettersOnlyUnderThatCodePage) {
  EXPECT_EQ(ListUpper('\x81'), '\x81');
  os::SetCodePage437(true);
  EXPECT_EQ(ListUpper('\x81'), '\x9A');
  EXPECT_EQ(ListUpper('\x94'), '\x99');
  EXPECT_EQ(ListUpper('\x9A'), '\x9A');
  os::SetCodePage437(false);
}

TEST(ListSet, ReplacesInPlaceAndDeletes) {
  TestList t(ListKind::Alias);
  for (const char* text : {"a=1", "di*r=dir", "c=3"}) ASSERT_EQ(ListSet(t.list, text), 0);
  ASSERT_EQ(ListSet(t.list, "dir=dir /s /b /w"), 0);
  EXPECT_EQ(t.Entries(), (Strings{"a=1", "di*r=dir /s /b /w", "c=3"}));
  ASSERT_EQ(ListSet(t.list, "a=longer value"), 0);
  ASSERT_EQ(ListSet(t.list, "DI=d"), 0);
  EXPECT_EQ(t.Entries(), (Strings{"a=longer value", "di*r=d", "c=3"}));
  ASSERT_EQ(ListSet(t.list, "dir"), 0);       // a bare name deletes
  ASSERT_EQ(ListSet(t.list, "missing="), 0);  // deleting nothing is no error
  EXPECT_EQ(t.Entries(), (Strings{"a=longer value", "c=3"}));
  ASSERT_EQ(ListSet(t.list, "c=``"), 0);
  EXPECT_EQ(t.Entries(), Strings{"a=longer value"});
  EXPECT_EQ(ListSet(t.list, "=x"), 2);
  EXPECT_EQ(t.Entries(), Strings{"a=longer value"});
}

TEST(ListSet, GrowsByExactly2048BytesAndFailsUnchangedAtTheLimit) {
  TestList t(ListKind::Environment, 2048, 4096);
  std::size_t added = 0;
  // Each entry "Vnnnn=" + 20 characters takes 26 bytes plus its NUL.
  while (t.size == 2048) {
    ASSERT_EQ(ListSet(t.list, "V" + std::to_string(1000 + added) + "=" + std::string(20, 'x')), 0);
    ++added;
  }
  EXPECT_EQ(t.size, 4096u);
  EXPECT_EQ(t.sizeOption, 4096);
  // Just before the step the end plus the new entry reached the size minus 4.
  EXPECT_GE((added)*27, 2048u - 4);
  EXPECT_LT((added - 1) * 27, 2048u - 4);

  while (ListSet(t.list, "W" + std::to_string(added++) + "=" + std::string(20, 'y')) == 0) {
  }
  const Strings before = t.Entries();
  EXPECT_EQ(ListSet(t.list, "NEW=value"), 2);  // "Out of environment space"
  EXPECT_EQ(t.Entries(), before);
  EXPECT_EQ(t.size, 4096u);
  EXPECT_LT(ListEnd(t.list), 4096u - 4);
}

TEST(ListSet, LongValuesGrowInAsManyStepsAsTheyNeed) {
  TestList t(ListKind::Environment);
  ASSERT_EQ(ListSet(t.list, "BIG=" + std::string(5000, 'b')), 0);
  EXPECT_EQ(t.size, 2048u * 3);
  EXPECT_EQ(t.Value("big").size(), 5000u);
}

TEST(ListWalk, StaysInsideAListWithoutItsEnd) {
  TestList t(ListKind::Environment, 64, 64);
  ASSERT_EQ(ListSet(t.list, "A=1"), 0);
  std::memset(t.storage.data() + 4, 'z', 60);  // a writer died halfway: no final entry
  EXPECT_EQ(t.Value("zzz"), "<none>");
  EXPECT_EQ(ListEnd(t.list), 4u);
  EXPECT_EQ(t.Entries(), Strings{"A=1"});
  ASSERT_EQ(ListSet(t.list, "B=2"), 0);
  EXPECT_EQ(t.Entries(), (Strings{"A=1", "B=2"}));
}

}  // namespace
}  // namespace kesh
