// The talmir-nlc program: arguments, reading the lists (a zipped one through
// unzip) and refusing one that is not whole, writing the index and the user
// list under temporary names and renaming them into place, and removing the
// files of earlier days and of runs that were stopped.
#include <cctype>
#include <ostream>
#include <string>

#include "nodelist/compiler.h"
#include "nodelist/compiler_files.h"
#include "platform/files.h"

namespace talmir::nodelist {

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "usage: talmir-nlc [--domain NAME] [--day NUMBER] NODELIST.nnn [POINTLIST] OUTPUT-BASE\n"
    "Writes OUTPUT-BASE.iNN (the index) and OUTPUT-BASE.uNN (the user list), NN being the\n"
    "nodelist's day number (from its name, or --day) modulo 100.\n";

struct Options {
  std::string domain;
  int day = -1;
  std::vector<std::string> lists;  // nodelist, and the point list when given
  std::string outputBase;
};

bool isDomainName(const std::string& name) {
  if (name.empty() || name.size() > 20) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

bool parseDay(const std::string& text, int& day) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  day = std::stoi(text) % 100;
  return true;
}

// An empty answer: the options are complete; otherwise what is wrong.
std::string parseOptions(const std::vector<std::string>& args, Options& o) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--domain" || a == "--day") && i + 1 >= args.size()) return a + " needs a value";
    if (a == "--domain") {
      o.domain = args[++i];
      if (!isDomainName(o.domain)) return "not a domain name: " + o.domain;
    } else if (a == "--day") {
      if (!parseDay(args[++i], o.day)) return "not a day number: " + args[i];
    } else if (a.size() > 1 && a[0] == '-' && a != "--") {
      return "unknown option " + a;
    } else if (a != "--") {
      positional.push_back(a);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) return "a nodelist and an output base are needed";
  o.outputBase = positional.back();
  positional.pop_back();
  o.lists = positional;
  if (o.day < 0 && (o.day = dayFromName(o.lists.front())) < 0)
    return "cannot tell the day number from the name " + o.lists.front() + "; give it with --day";
  return std::string();
}

void printSummary(std::ostream& out, const Options& o, const CompileCounts& c, const OutputNames& names) {
  out << o.lists.front() << ": " << c.zones << " zones, " << c.nets << " nets, " << c.nodes << " nodes, "
      << c.points << " points, " << c.skipped << " lines skipped\n"
      << "wrote " << names.index << " and " << names.userlist << "\n";
}

}  // namespace

int runCompiler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << USAGE;
    return EXIT_OK;
  }
  Options o;
  if (const std::string wrong = parseOptions(args, o); !wrong.empty()) {
    err << "talmir-nlc: " << wrong << "\n" << USAGE;
    return EXIT_USAGE;
  }
  const OutputNames names = outputNames(o.outputBase, o.day);
  if (!platform::isDirectory(names.dir.empty() ? "." : names.dir)) {
    err << "talmir-nlc: no directory " << names.dir << " for the output\n";
    return EXIT_FAILED;
  }
  for (const std::string& name : removeDeadRunsFiles(names))
    out << "removed " << names.dir << name << ", left by a run that was stopped\n";
  std::vector<ListText> lists(o.lists.size());
  for (size_t i = 0; i < o.lists.size(); ++i) {
    std::string wrong = readList(o.lists[i], names.copies[i], lists[i]);
    if (wrong.empty() && !(wrong = listTextFault(lists[i].text())).empty()) wrong = o.lists[i] + ": " + wrong;
    if (!wrong.empty()) {
      err << "talmir-nlc: " << wrong << ", nothing written\n";
      return EXIT_FAILED;
    }
  }
  OwnParts own;
  const std::vector<uint32_t> bases = placeOwnTexts(names, lists, own);
  std::vector<ListedNode> listed;
  CompileCounts counts;
  const LineReport report = [&](unsigned file, size_t line, const std::string& why) {
    err << o.lists[file] << ":" << line << ": " << why << ", skipped\n";
  };
  for (size_t i = 0; i < lists.size(); ++i)
    parseNodelist(lists[i].text(), unsigned(i), listed, counts, report, bases[i]);
  sortListed(listed, counts, report);
  if (counts.nodes + counts.points == 0) {
    err << "talmir-nlc: no nodes in " << o.lists.front() << ", nothing written\n";
    return EXIT_FAILED;
  }
  if (const std::string wrong = writeOutputs(names, lists, listed, o.domain, own); !wrong.empty()) {
    err << "talmir-nlc: " << wrong << "\n";
    return EXIT_FAILED;
  }
  removeOtherDays(names);
  printSummary(out, o, counts, names);
  return EXIT_OK;
}

}  // namespace talmir::nodelist
