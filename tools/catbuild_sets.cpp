// The set files of the sample catalog.
//
// The tree has five levels of subject headings (0 to 4) and the series at
// level 5. Its index records are laid out level by level: the entries of a
// level, then one closing record whose first child ends the children of the
// level's last entry. SETFILE.IDX (POINTER searching) puts one record per
// title after the series, its first child the title number; SETFILE.BKX
// (LOOK-UP searching) has the same heading and series records, the first
// child of a series naming its first record in BOOKFILE.DAT, where the
// series' titles follow one another under its code.
//
// Where a branch needs fewer than five headings, the levels in between hold
// a single heading without text: the program passes over such a level and
// shows the heading above instead.
#include "tools/catbuild_sets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// One line of the outline: a heading (levels 0-4) or a series (level 5).
// A series takes every book whose series statement names `series`, or
// whose subject headings begin with one of `subjects` ('|' between them).
struct Outline {
  int level;
  const char* text;  // heading, or series title (empty: the heading above)
  const char* desc;  // shown with F1, or null
  const char* code = nullptr;
  const char* interest = nullptr;
  const char* series = nullptr;
  const char* subjects = nullptr;
};

const Outline kOutline[] = {
    {0, "NONFICTION FOR CHILDREN AND YOUNG ADULTS",
     "Information books from the primary grades through high school, grouped by subject. Each series "
     "may be ordered as a whole or title by title."},
    {1, "Science and nature", nullptr},
    {2, "Life sciences", nullptr},
    {3, "Animals", nullptr},
    {4, "Animals of the sea", nullptr},
    {5, "Animals of the sea", "Large photographs and short chapters introduce the ocean's hunters to young readers.",
     "SEAA", "PR", "Animals of the sea"},
    {5, "Sharks", nullptr, "SHRK", "PR-EL", nullptr, "Sharks"},
    {5, "Whales and dolphins",
     "The great whales and their smaller cousins: how they feed, travel, sing and raise their young.", "WHAL",
     "EL-IN", nullptr, "Whales|Dolphins"},
    {4, "Animals of land and air", nullptr},
    {5, "Big cats", "Lions, tigers, cheetahs and their relatives, with a chapter on endangered species.", "CATS",
     "PR-IN", nullptr, "Lions|Tigers"},
    {5, "Insects and butterflies", nullptr, "BUGS", "PR-EL", nullptr, "Insects|Butterflies"},
    {5, "Birds and bird watching", nullptr, "BIRD", "EL-IN", nullptr, "Birds|Bird watching"},
    {3, "The human body", nullptr},
    {4, "", nullptr},
    {5, "Your amazing body", "How the heart, brain, bones and senses work, in clear diagrams and plain words.",
     "BODY", "EL", nullptr, "Human body"},
    {5, "Food and health", nullptr, "NUTR", "IN-YA", nullptr, "Nutrition"},
    {2, "Earth and space", nullptr},
    {3, "Earth science", nullptr},
    {4, "Dinosaurs and fossils", nullptr},
    {5, "First science library",
     "Five volumes on the age of dinosaurs, from digging up fossils to the last days of Tyrannosaurus. "
     "Glossary and index in every volume.",
     "FSCL", "PR-IN", "First science library"},
    {5, "", nullptr, "DINO", "PR-IN", nullptr, "Dinosaurs"},
    {4, "Volcanoes, earthquakes and weather", nullptr},
    {5, "Restless earth", nullptr, "RSTL", "EL-IN", nullptr, "Volcanoes|Earthquakes"},
    {5, "Wild weather", "Storms, hurricanes, tornadoes and lightning, with weather-watching projects.", "WTHR",
     "EL-IN", nullptr, "Weather"},
    {3, "Astronomy and space flight", nullptr},
    {4, "", nullptr},
    {5, "Space explorer books",
     "A tour of the solar system in five volumes, the last one in English and Spanish on facing pages.", "SPEX",
     "EL-IN", "Space explorer books"},
    {5, "The planets", nullptr, "PLNT", "EL-IN", nullptr, "Planets"},
    {5, "Astronauts and space flight", nullptr, "ASTR", "EL-IN", nullptr, "Space flight"},
    {2, "Technology and mathematics", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Flight", nullptr, "FLYT", "EL-IN", nullptr, "Airplanes"},
    {5, "Trains and railroads", nullptr, "RAIL", "PR-EL", nullptr, "Railroads"},
    {5, "Computers", nullptr, "COMP", "IN", nullptr, "Computers"},
    {5, "Science experiments", "Safe experiments with everyday things, each with a list of what you need.",
     "EXPR", "EL-IN", nullptr, "Science projects"},
    {5, "Mathematics all around", nullptr, "MATH", "PR-EL", nullptr, "Mathematics"},
    {1, "History and people", nullptr},
    {2, "World history", nullptr},
    {3, "The ancient world", nullptr},
    {4, "", nullptr},
    {5, "Ancient Egypt", nullptr, "EGPT", "EL-IN", nullptr, "Egypt"},
    {5, "Ancient Rome", nullptr, "ROME", "IN-YA", nullptr, "Rome"},
    {3, "The twentieth century", nullptr},
    {4, "", nullptr},
    {5, "World War II", "The war at home and abroad, told through letters, photographs and eyewitnesses.",
     "WWII", "YA-AD", nullptr, "World War, 1939-1945"},
    {2, "American history", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "The American past", nullptr, "USHI", "IN-YA", nullptr, "United States"},
    {5, "Native Americans", nullptr, "NATV", "EL-IN", nullptr, "Indians of North America"},
    {2, "Biography", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Sports greats", "Baseball's best hitters and pitchers, and how young players learn the game.", "SPGR",
     "EL-IN", "Sports greats"},
    {5, "Inventors and scientists", nullptr, "INVT", "IN-YA", nullptr, "Inventors"},
    {1, "Sports, crafts and cooking", nullptr},
    {2, "", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Basketball and soccer", nullptr, "BSKT", "EL-IN", nullptr, "Basketball|Soccer"},
    {5, "Crafts for kids", nullptr, "CRFT", "PR-IN", nullptr, "Handicraft"},
    {5, "Cooking", nullptr, "COOK", "EL-YA", nullptr, "Cookery"},
    {0, "FICTION FOR CHILDREN AND YOUNG ADULTS",
     "Picture books, easy readers and novels. Series of novels are listed in reading order."},
    {1, "Picture books and easy readers", nullptr},
    {2, "", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Animal friends", nullptr, "FRND", "PR-EL", nullptr, "Friendship"},
    {5, "Folk and fairy tales", nullptr, "FOLK", "PR-EL", nullptr, "Fairy tales"},
    {5, "Poems and songs", nullptr, "POEM", "EL-IN", nullptr, "Children's poetry"},
    {1, "Novels", nullptr},
    {2, "Mystery and adventure", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Willow Creek mysteries",
     "Eight mysteries solved by the young detectives of Willow Creek, from the silver fox to the missing map. "
     "Each book stands alone; the series is best read in order.",
     "WCMY", "EL-IN", "Willow Creek mysteries"},
    {5, "Survival and adventure", nullptr, "SRVL", "YA", nullptr, "Survival"},
    {2, "Fantasy and historical fiction", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Dragons and magic", nullptr, "DRGN", "EL-IN", nullptr, "Dragons"},
    {5, "Pioneer days", nullptr, "PION", "IN-YA", nullptr, "Frontier and pioneer life"},
    {2, "Family and school stories", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "School days", nullptr, "SCHL", "IN-YA", nullptr, "Schools"},
    {0, "SPANISH LANGUAGE MATERIALS", nullptr},
    {1, "", nullptr},
    {2, "", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Libros en espanol", "Picture books and information books in Spanish for the primary grades.", "ESPA",
     "PR-EL", nullptr, "Spanish language materials"},
    {0, "PROFESSIONAL RESOURCES", nullptr},
    {1, "", nullptr},
    {2, "", nullptr},
    {3, "", nullptr},
    {4, "", nullptr},
    {5, "Reading in the classroom", nullptr, "TEAC", "AD", nullptr, "Reading (Elementary)"},
    {5, "The school library", nullptr, "LIBR", "AD", nullptr, "School libraries"},
    {5, "Families and growing up", nullptr, "FAML", "YA-AD", nullptr, "Families|Child psychology"},
};

struct Node {
  const Outline* o;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<int32_t> titles;  // series: title numbers in series order
  int32_t record = 0;           // index record
  int32_t offset = 0;           // line in SETFILE.DAT
  int32_t bookfile = 0;         // series: first BOOKFILE.DAT record
};

std::string main_heading(const std::string& subject) {
  std::string h = subject.substr(0, subject.find(" -- "));
  while (!h.empty() && (h.back() == '.' || h.back() == ' ')) h.pop_back();
  return h;
}

std::string series_name(const std::string& s) {
  std::string n = s.substr(0, s.find(';'));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

int series_volume(const std::string& s) {
  size_t semi = s.find(';');
  return semi == std::string::npos ? 0 : std::atoi(s.c_str() + semi + 1);
}

std::vector<int32_t> members(const Outline& o, const std::vector<SetTitle>& titles) {
  std::vector<std::string> wanted;
  if (o.subjects) {
    std::string all = o.subjects;
    for (size_t at = 0; at <= all.size();) {
      size_t bar = all.find('|', at);
      if (bar == std::string::npos) bar = all.size();
      wanted.push_back(all.substr(at, bar - at));
      at = bar + 1;
    }
  }
  std::vector<std::pair<int, int32_t>> found;  // volume (0 none), title number
  for (size_t i = 0; i < titles.size(); i++) {
    const SetTitle& t = titles[i];
    if (t.cdrom) continue;
    bool in = o.series && series_name(t.series) == o.series;
    for (const std::string& s : t.subjects)
      if (std::find(wanted.begin(), wanted.end(), main_heading(s)) != wanted.end()) in = true;
    if (in) found.push_back({o.series ? series_volume(t.series) : 0, static_cast<int32_t>(i + 1)});
  }
  std::stable_sort(found.begin(), found.end());
  std::vector<int32_t> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// A heading without series anywhere below it is left out of the tree.
bool prune(Node* n) {
  if (n->o->level == 5) return !n->titles.empty();
  auto& c = n->children;
  c.erase(std::remove_if(c.begin(), c.end(), [](std::unique_ptr<Node>& k) { return !prune(k.get()); }), c.end());
  return !c.empty();
}

std::string fixed(const std::string& s, size_t w) {
  std::string f = s.substr(0, std::min(s.size(), w));
  f.resize(w, ' ');
  return f;
}

std::string right(long v, size_t w) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%*ld", static_cast<int>(w), v);
  return std::string(buf).substr(0, w);
}

std::string line_of(const Node& n, const std::vector<SetTitle>& titles) {
  const Outline& o = *n.o;
  std::string line = " ";
  if (o.level < 5) {
    line += o.desc ? fixed(o.text, 81) : std::string(o.text);
  } else {
    long price = 0;
    for (int32_t t : n.titles) price += titles[static_cast<size_t>(t - 1)].price;
    long count = std::min<long>(static_cast<long>(n.titles.size()), 99999);
    line += fixed(o.code, 4) + fixed(o.text, 60) + fixed(o.interest, 5) + right(count, 5) +
            right(std::min(price, 9999999L), 7);
  }
  if (o.desc) line += o.desc;
  while (line.size() > 1 && line.back() == ' ') line.pop_back();
  return line;
}

void put32(std::string& b, int32_t v) {
  for (int i = 0; i < 4; i++) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "qob-catbuild: cannot write %s\n", path.string().c_str());
    std::exit(2);
  }
}

}  // namespace

void write_set_files(const std::filesystem::path& dir, const std::vector<SetTitle>& titles) {
  // The outline as a tree under a root of level -1.
  Outline root_line{-1, "", nullptr};
  Node root{&root_line, {}, {}};
  std::vector<Node*> open{&root};
  for (const Outline& o : kOutline) {
    while (open.back()->o->level >= o.level) open.pop_back();
    auto n = std::make_unique<Node>();
    n->o = &o;
    if (o.level == 5) n->titles = members(o, titles);
    Node* raw = n.get();
    open.back()->children.push_back(std::move(n));
    open.push_back(raw);
  }
  prune(&root);

  // Levels 0..5 breadth first: each level's entries, then its closing record.
  std::vector<std::vector<Node*>> levels(6);
  levels[0].clear();
  for (auto& c : root.children) levels[0].push_back(c.get());
  for (int l = 1; l < 6; l++)
    for (Node* p : levels[static_cast<size_t>(l - 1)])
      for (auto& c : p->children) levels[static_cast<size_t>(l)].push_back(c.get());
  int32_t next = 2;
  std::vector<int32_t> closing(6);
  for (int l = 0; l < 6; l++) {
    for (Node* n : levels[static_cast<size_t>(l)]) n->record = next++;
    closing[static_cast<size_t>(l)] = next++;
  }
  const int32_t first_title_record = next;

  std::string dat, bookfile;
  size_t longest = 0;
  int32_t title_records = 0, links = 0;
  for (int l = 0; l < 6; l++)
    for (Node* n : levels[static_cast<size_t>(l)]) {
      std::string line = line_of(*n, titles);
      n->offset = static_cast<int32_t>(dat.size());
      dat += line + "\r\n";
      longest = std::max(longest, line.size() + 1);
      if (l == 5) {
        n->bookfile = links + 1;
        for (int32_t t : n->titles) {
          bookfile += fixed(n->o->code, 4) + fixed(titles[static_cast<size_t>(t - 1)].item, 6);
          links++;
        }
      }
    }

  // First children: a heading's first child record; a series' first title
  // record (POINTER) or first BOOKFILE.DAT record (LOOK-UP).
  auto first_child = [&](const Node* n, int32_t* title_at, bool lookup) {
    if (n->o->level < 5) return n->children.empty() ? 0 : n->children.front()->record;
    int32_t at = *title_at;
    *title_at += static_cast<int32_t>(n->titles.size());
    return lookup ? n->bookfile : at;
  };
  for (bool lookup : {false, true}) {
    std::string ix;
    put32(ix, 0);
    put32(ix, static_cast<int32_t>(longest + 1));  // the line buffer's size
    int32_t title_at = first_title_record;
    for (int l = 0; l < 6; l++) {
      // Children of level l come right after the closing record of l: the
      // first child of a heading without children is where the next
      // heading's children begin.
      int32_t child_at = closing[static_cast<size_t>(l)] + 1;
      for (Node* n : levels[static_cast<size_t>(l)]) {
        int32_t fc = first_child(n, &title_at, lookup);
        if (n->o->level < 5) fc = n->children.empty() ? child_at : fc;
        if (n->o->level < 5) child_at = fc + static_cast<int32_t>(n->children.size());
        put32(ix, fc);
        put32(ix, n->offset);
      }
      put32(ix, l < 5 ? child_at : (lookup ? links + 1 : title_at));
      put32(ix, static_cast<int32_t>(dat.size()));
    }
    if (!lookup) {
      for (Node* n : levels[5])
        for (int32_t t : n->titles) {
          put32(ix, t);
          put32(ix, 0);
          title_records++;
        }
      write(dir / "SETFILE.IDX", ix);
    } else {
      write(dir / "SETFILE.BKX", ix);
    }
  }
  write(dir / "SETFILE.DAT", dat);
  write(dir / "BOOKFILE.DAT", bookfile);
  std::printf("%zu series, %d series titles in the set files\n", levels[5].size(), title_records);
}
