#include "lib/files/fileselect.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/files/filesort_test.h"

namespace {

using sortidx_test::Bytes;
using sortidx_test::read_file;
using sortidx_test::write_file;

// Records of four bytes: an id, then the bytes the clauses look at.
const char* const kRecords[] = {"1p*x", "2pqx", "3q*x", "4qqx", "5P*x", "6~~x", "7a,x", "8  x"};
const std::string kHeader = "HEAD!";

Bytes file_of(const std::string& ids, const std::string& tail = "") {
  std::string s = kHeader;
  for (char id : ids) s += kRecords[id - '1'];
  s += tail;
  return Bytes(s.begin(), s.end());
}

class FileselectTest : public sortidx_test::ScratchDir {};

TEST_F(FileselectTest, ClausesKeepAndDrop) {
  struct Case {
    const char* clauses;
    const char* kept;  // ids of the records kept
  } cases[] = {
      {"", "12345678"},
      {"K,1,1,CSS,=,p,K,2,1,CSS,=,*", "1235"},
      {"K,1,1,CSS,=,p,D,2,1,CSS,=,*", "124678"},
      {"K,1,1,CSS,<,~", "1234578"},
      {"k,1,1,cis,=,p", "125"},  // lower-case action: the default is still drop
      {"D,1,1,CSS,>=,q", "12578"},
      {"K,1,1,CSS,!=,p", "345678"},
      {"K,1,1,CSS,<=,P,D,1,1,CSS,>,a", "578"},
      {"K,1,2,CIS,=,P*", "15"},
      {"K,1,2,CSS,=,a,,D,0,1,CSS,>,0", "7"},  // a key may hold a comma
      {"K,1,1,CSS,=, ", "8"},                  // a blank key
      {"K,1,1,CSS,=,  p  ", "12"},             // surplus blanks are dropped
      {" K , 1 , 1 , CSS , = ,p", "12"},
      // Ten clauses: the tenth is ignored, so the default is drop.
      {"K,0,1,CSS,=,1,K,0,1,CSS,=,1,K,0,1,CSS,=,1,K,0,1,CSS,=,1,K,0,1,CSS,=,1,"
       "K,0,1,CSS,=,1,K,0,1,CSS,=,1,K,0,1,CSS,=,1,K,0,1,CSS,=,1,D,0,1,CSS,=,2",
       "1"},
  };
  for (const auto& c : cases) {
    // In place: the tail that is no whole record goes.
    write_file(path("in.dat"), file_of("12345678", "zz"));
    Fileselect((path("in.dat") + ",,4,5").c_str(), c.clauses);
    EXPECT_EQ(read_file(path("in.dat")), file_of(c.kept)) << c.clauses;

    // To another file, longer than the result: it is cut.
    write_file(path("in.dat"), file_of("12345678"));
    write_file(path("out.dat"), Bytes(100, 'o'));
    Fileselect(("*" + path("in.dat") + "," + path("out.dat") + ",4,5").c_str(), c.clauses);
    EXPECT_EQ(read_file(path("out.dat")), file_of(c.kept)) << c.clauses;
    EXPECT_EQ(read_file(path("in.dat")), file_of("12345678")) << c.clauses;
  }
}

TEST_F(FileselectTest, LargeFileInPlaceAndShared) {
  // More records than one work area holds, in place on a shared name.
  std::string s = kHeader, want = kHeader;
  for (int i = 0; i < 40000; ++i) {
    const char* r = kRecords[i % 8];
    s += r;
    if (r[1] != 'q') want += r;
  }
  write_file(path("big.dat"), Bytes(s.begin(), s.end()));
  Fileselect(("*" + path("big.dat") + ",,4,5").c_str(), "D,1,1,CSS,=,q");
  EXPECT_EQ(read_file(path("big.dat")), Bytes(want.begin(), want.end()));
  EXPECT_EQ(listing(), (std::vector<std::string>{"big.dat"}));
}

TEST_F(FileselectTest, FailuresEndInTheDialog) {
  write_file(path("in.dat"), file_of("1234"));
  const std::string in = path("in.dat");
  struct Case {
    std::string params;
    const char* clauses;
    const char* error;
  } cases[] = {
      {"", "", "Input file not specified"},
      {in + ",,0", "", "Invalid record length"},
      {in + ",,8193", "", "Invalid record length"},
      {in + ",,4", "X,1,1,CSS,=,p", "invalid Keep/Drop instruction in select"},
      {in + ",,4", "K,4,1,CSS,=,p", "Invalid field position in select"},
      {in + ",,16", "K,1,9,CSS,=,ppppppppp", "Invalid field size in select"},
      {in + ",,4", "K,1,4,CSS,=,pppp", "Invalid field size in select"},
      {in + ",,4", "K,1,1,XYZ,=,p", "Invalid field type in select"},
      {in + ",,4", "K,1,1,CSS,==,p", "Invalid comparison operator in select"},
      {in + ",,4", "K,1,2,CSS,=,p", "Key too short in select"},
      {in + ",,4", "K,1,1,CSS,=,", "Key too short in select"},
      {in + ",,4", "K,1,1,CSS,=,ab", "Key too long in select"},
      {path("missing.dat") + ",,4", "", "Cannot open"},
      {in + "," + path("no/dir/out.dat") + ",4", "", "Cannot create"},
  };
  for (const auto& c : cases) {
    EXPECT_FILE_ERROR(Fileselect(c.params.c_str(), c.clauses), "Fileselect", c.error)
        << c.params << " / " << c.clauses;
  }
  // Not even two areas of three records fit.
  setenv("QOB_FAR_LIMIT", "10", 1);
  EXPECT_FILE_ERROR(Fileselect((in + ",,4").c_str(), ""), "Fileselect", "Insufficient memory");
}

}  // namespace
