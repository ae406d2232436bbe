/*
 * Solves chess endings of up to four men by working back from mates, and keeps the results as
 * bytes laid out by the engine's own index functions. SolveTable turns a name into a Material,
 * lets Solver find the wins and losses, and has WriteImages spread them over the symmetric images.
 * Captures and promotions leave the material, so their values come from smaller tables, solved on
 * demand by a recursive call to SolveTable. Results stay cached for the life of the process. The
 * last functions list positions and read outcomes back.
 */
#include "tests/tablebase_fixtures/table_solver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "tablebases/descriptors.h"

namespace tb_fixtures {

namespace {

constexpr int kMaxMen = 4;
// Both share NodeState::value with real results. kUnknown marks an undecided node, which ends as a
// draw if nothing settles it; kIllegal marks an id that is not used.
constexpr i8 kUnknown = -128;
constexpr i8 kIllegal = 127;

// Values inside the solver: win in n > 0, draw 0, loss in n as -(n + 1).
int Win(int n) { return n; }
// The extra one keeps being mated now apart from a draw: Loss(0) is -1 and Loss(4) is -5.
int Loss(int n) { return -(n + 1); }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "table solver: %s\n", what.c_str());
  std::exit(2);
}

// ---- Board geometry (the solver's own, not the engine's tables) ----

struct Geometry {
  u64 king[64] = {}, knight[64] = {};
  u64 between[64][64] = {};
  u8 line[64][64] = {};   // 1 same rank or file, 2 same diagonal
  Geometry() {
    for (int s = 0; s < 64; ++s) {
      const int f = s & 7, r = s >> 3;
      for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
          const int nf = f + df, nr = r + dr;
          if (nf < 0 || nf > 7 || nr < 0 || nr > 7 || (df == 0 && dr == 0)) continue;
          const int t = nr * 8 + nf;
          if (std::abs(df) <= 1 && std::abs(dr) <= 1) king[s] |= u64(1) << t;
          if (std::abs(df * dr) == 2) knight[s] |= u64(1) << t;
        }
      for (int d = 0; d < 8; ++d) {
        static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        u64 path = 0;
        for (int nf = f + dirs[d][0], nr = r + dirs[d][1]; nf >= 0 && nf < 8 && nr >= 0 && nr < 8;
             nf += dirs[d][0], nr += dirs[d][1]) {
          const int t = nr * 8 + nf;
          line[s][t] = d < 4 ? 1 : 2;
          // Stored before t joins the path, so neither end square counts as a blocker.
          between[s][t] = path;
          path |= u64(1) << t;
        }
      }
    }
  }
};
const Geometry& G() {
  static const Geometry geometry;
  return geometry;
}

// ---- Materials ----

struct Material {
  std::string name;
  int count = 0;
  TbMan men[kMaxMen + 2];
  bool pawns = false;
  int second_king = 0;   // index of the second side's king
  int table = 0;
  bool symmetric = false;
};

// Each k opens the next side, so kqkr gives king and queen to side 0, king and rook to side 1. A
// piece letter before the first k is rejected.
std::vector<TbMan> MenOfName(const std::string& name) {
  std::vector<TbMan> men;
  int side = -1;
  for (char c : name) {
    if (c == 'k') {
      ++side;
      men.push_back({side, kKing});
      continue;
    }
    const char* kinds = "pnbrq";
    const char* at = std::strchr(kinds, c);
    if (!at || side < 0) Fail("bad table name " + name);
    men.push_back({side, int(at - kinds) + 1});
  }
  return men;
}

int TableNumber(const std::string& name) {
  for (int t = 1; t <= kTableCount; ++t)
    if (name == table_descriptors[t].table_name) return t;
  return 0;
}

Material BuildMaterial(const std::string& name) {
  Material m;
  m.name = name;
  const std::vector<TbMan> men = MenOfName(name);
  if (men.size() > size_t(kMaxMen)) Fail("more men than the solver handles: " + name);
  m.count = int(men.size());
  for (int i = 0; i < m.count; ++i) {
    m.men[i] = men[size_t(i)];
    if (men[size_t(i)].kind == kPawn) m.pawns = true;
    if (i > 0 && men[size_t(i)].kind == kKing) m.second_king = i;
  }
  m.table = TableNumber(name);
  if (!m.table) Fail("no such table " + name);
  m.symmetric = (table_descriptors[m.table].table_flags & kTableSymmetric) != 0;
  return m;
}

// Materials are looked up far more often than built.
const Material& MakeMaterial(const std::string& name) {
  static std::map<std::string, Material> known;
  static std::mutex mutex;
  std::lock_guard<std::mutex> hold(mutex);
  auto found = known.find(name);
  if (found == known.end()) found = known.emplace(name, BuildMaterial(name)).first;
  return found->second;
}

// ---- Symmetries ----

int Transform(int square, int t) {
  // Bit 4 swaps file and rank before bits 1 and 2 mirror them, and the order matters. For square 1
  // and t = 5, file 1 and rank 0 become 0 and 1, then the file becomes 7, giving 15.
  int f = square & 7, r = square >> 3;
  if (t & 4) std::swap(f, r);
  if (t & 1) f ^= 7;
  if (t & 2) r ^= 7;
  return r * 8 + f;
}

bool InTriangle(int s) {
  const int f = s & 7, r = s >> 3;
  return f <= 3 && r <= f;
}

// Region squares of the first king and the transform that brings a
// square there.
struct Region {
  std::vector<int> squares;
  int index[64];
  int transform[64];
};

// Pawns give the board a direction, so only the left-right mirror is allowed and the region is
// files a to d, 32 squares. Without pawns all eight transforms apply and ten squares are enough.
Region BuildRegion(bool with_pawns) {
  Region r;
  for (int s = 0; s < 64; ++s) {
    r.index[s] = -1;
    const bool in = with_pawns ? (s & 7) <= 3 : InTriangle(s);
    if (in) {
      r.index[s] = int(r.squares.size());
      r.squares.push_back(s);
    }
  }
  for (int s = 0; s < 64; ++s) {
    r.transform[s] = -1;
    for (int t = 0; t < (with_pawns ? 2 : 8) && r.transform[s] < 0; ++t)
      if (r.index[Transform(s, t)] >= 0) r.transform[s] = t;
  }
  return r;
}

const Region regions[2] = {BuildRegion(false), BuildRegion(true)};

const Region& RegionOf(bool pawns) { return regions[pawns]; }

// Squares follow the order of Material::men, with -1 for a captured man. ep means the last move
// was a double step to beside an enemy pawn, which makes this another node than the same squares
// without that right.
struct Node {
  int sq[kMaxMen];
  int stm;
  bool ep;
};

// Brings a position to its stored form: the first king in the region and,
// without pawns on the diagonal, the smaller of it and its transpose.
void Canonicalise(const Material& m, Node& n) {
  const Region& region = RegionOf(m.pawns);
  const int t = region.transform[n.sq[0]];
  if (t) for (int i = 0; i < m.count; ++i) n.sq[i] = Transform(n.sq[i], t);
  // With the king on the diagonal a transpose leaves it in place, so one position would have two
  // ids. King on 0 and next man on 8 become 0 and 1, which is smaller and is kept.
  if (!m.pawns && (n.sq[0] & 7) == (n.sq[0] >> 3)) {
    int transposed[kMaxMen];
    for (int i = 0; i < m.count; ++i) transposed[i] = Transform(n.sq[i], 4);
    if (std::lexicographical_compare(transposed, transposed + m.count, n.sq, n.sq + m.count))
      std::copy(transposed, transposed + m.count, n.sq);
  }
}

// A mixed-base number: region index, then one base-64 digit for each later man, then the side to
// move. Index 2 with squares 5 and 7 and side 1 gives ((2 * 64 + 5) * 64 + 7) * 2 + 1 = 17039. The
// ep flag is left out; Key adds it.
u32 NodeId(const Material& m, const Node& n) {
  u32 id = u32(RegionOf(m.pawns).index[n.sq[0]]);
  for (int i = 1; i < m.count; ++i) id = id * 64 + u32(n.sq[i]);
  return id * 2 + u32(n.stm);
}

Node NodeOfId(const Material& m, u32 id) {
  Node n;
  n.stm = int(id & 1);
  n.ep = false;
  id >>= 1;
  for (int i = m.count - 1; i >= 1; --i) {
    n.sq[i] = int(id % 64);
    id /= 64;
  }
  n.sq[0] = RegionOf(m.pawns).squares[id];
  return n;
}

u32 NodeCount(const Material& m) {
  u32 count = u32(RegionOf(m.pawns).squares.size());
  for (int i = 1; i < m.count; ++i) count *= 64;
  return count * 2;
}

// ---- Attacks and legality ----

u64 Occupied(const Material& m, const Node& n) {
  u64 occ = 0;
  for (int i = 0; i < m.count; ++i)
    if (n.sq[i] >= 0) occ |= u64(1) << n.sq[i];
  return occ;
}

bool Attacks(const TbMan& man, int from, int target, u64 occ) {
  const Geometry& g = G();
  switch (man.kind) {
    case kKing: return (g.king[from] >> target) & 1;
    case kKnight: return (g.knight[from] >> target) & 1;
    case kPawn: {
      // The file checks stop attacks from wrapping round the edge: a pawn on 15 (h2) must not
      // attack 24 (a4), though 24 is 15 + 9.
      const int f = from & 7;
      if (man.side == 0) return (f > 0 && target == from + 7) || (f < 7 && target == from + 9);
      return (f > 0 && target == from - 9) || (f < 7 && target == from - 7);
    }
    default: {
      const int line = g.line[from][target];
      const bool fits = man.kind == kQueen ? line != 0 : man.kind == kRook ? line == 1 : line == 2;
      return fits && (g.between[from][target] & occ) == 0;
    }
  }
}

bool SquareAttacked(const Material& m, const Node& n, int target, int by_side, u64 occ) {
  for (int i = 0; i < m.count; ++i)
    if (n.sq[i] >= 0 && m.men[i].side == by_side && Attacks(m.men[i], n.sq[i], target, occ)) return true;
  return false;
}

int KingOf(const Material& m, int side) { return side == 0 ? 0 : m.second_king; }

bool InCheck(const Material& m, const Node& n, int side) {
  return SquareAttacked(m, n, n.sq[KingOf(m, side)], !side, Occupied(m, n));
}

int Forward(int side) { return side == 0 ? 8 : -8; }
int RankFor(int square, int side) { return side == 0 ? square >> 3 : 7 - (square >> 3); }

// A plain position is legal: men apart, pawns off the end ranks, the side
// not to move not in check.
bool PlainLegal(const Material& m, const Node& n) {
  u64 occ = 0;
  for (int i = 0; i < m.count; ++i) {
    const u64 bit = u64(1) << n.sq[i];
    if (occ & bit) return false;
    occ |= bit;
    if (m.men[i].kind == kPawn && (n.sq[i] < 8 || n.sq[i] >= 56)) return false;
  }
  // Kings count as attackers too, so adjacent kings are rejected here as well.
  return !InCheck(m, n, !n.stm);
}

// The pawn of the side not to move that a double step has just brought
// beside a pawn of the side to move, or -1 when the position cannot be an
// en passant one. One pawn a side is all the solver's tables have.
int PushedPawn(const Material& m, const Node& n) {
  // n.ep is not read, so callers can ask whether the squares allow an en passant form at all. The
  // capture need not be legal; standing side by side is enough.
  const int mover = n.stm, pusher = !mover;
  const u64 occ = Occupied(m, n);
  for (int i = 0; i < m.count; ++i) {
    if (m.men[i].kind != kPawn || m.men[i].side != pusher || RankFor(n.sq[i], pusher) != 3) continue;
    const int s = n.sq[i];
    const int passed = s - Forward(pusher), origin = s - 2 * Forward(pusher);
    if ((occ >> passed) & 1 || (occ >> origin) & 1) continue;
    for (int j = 0; j < m.count; ++j) {
      if (m.men[j].kind != kPawn || m.men[j].side != mover) continue;
      const int c = n.sq[j];
      if ((c >> 3) == (s >> 3) && std::abs((c & 7) - (s & 7)) == 1) {
        // The position before the step must have been legal too.
        Node before = n;
        before.sq[i] = origin;
        before.stm = pusher;
        if (InCheck(m, before, mover)) return -1;
        return i;
      }
    }
  }
  return -1;
}

int EpTarget(const Material& m, const Node& n, int pushed) { return n.sq[pushed] - Forward(m.men[pushed].side); }

// ---- Solved tables and their lookup through the engine's index ----

std::map<std::string, SolvedTable>& Solved() {
  static std::map<std::string, SolvedTable> solved;
  return solved;
}
// Recursive because solving one table may call SolveTable for a smaller one on the same thread.
std::recursive_mutex& SolveMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Like men stand highest square first, as the probe lists them.
void PlaceMan(TbSquareList& list, int* used, int kind, int square) {
  if (kind == kKing) {
    list.square[kTbKingSlot] = square;
    return;
  }
  const int base = TbKindSlot(kind);
  int at = used[kind]++;
  while (at > 0 && list.square[base + at - 1] < square) {
    list.square[base + at] = list.square[base + at - 1];
    --at;
  }
  list.square[base + at] = square;
}

// squares must be in the order of m.men. The material's first side fills the first list, and a
// negative ep_square becomes the engine's own marker for none.
u64 IndexOf(const Material& m, const int* squares, int stm, int ep_square, int colours_inverted) {
  TbSquareList lists[2];
  int used[2][7] = {};
  for (int i = 0; i < m.count; ++i) PlaceMan(lists[m.men[i].side], used[m.men[i].side], m.men[i].kind, squares[i]);
  return GetIndexFunction(m.table, stm)(lists[0], lists[1], ep_square < 0 ? kNoEpSquare : ep_square,
                                        colours_inverted);
}

// Reads a signed byte: 126 is a win in 1, 1 a win in 126, -126 a loss in 0 and -1 a loss in 125.
// 127 marks an entry never filled and comes back as kUnknown.
int ValueOfByte(int byte) {
  if (byte == 127) return kUnknown;
  if (byte == 0) return 0;
  if (byte == -128) return Win(127);
  if (byte > 0) return Win(127 - byte);
  if (byte == -127) return Loss(126);
  return Loss(byte + 126);
}

// The inverse of ValueOfByte. By the plain formulas a win in 127 or a loss in 126 would come out
// as 0, the draw, so those two have codes of their own. No value gives 127, which lets WriteImages
// use it for empty entries.
u8 ByteOfValue(int value) {
  if (value == 0) return 0;
  if (value > 0) {
    if (value > 127) Fail("win too long for a byte");
    return value == 127 ? u8(0x80) : u8(127 - value);
  }
  const int n = -value - 1;
  if (n > 126) Fail("loss too long for a byte");
  return n == 126 ? u8(0x81) : u8(i8(n - 126));
}

// A sub-table as a converted position finds it: its material, its
// solution and which board side is its first-named side.
struct Conversion {
  Material material;
  const SolvedTable* table;
  int first;
};

// Counts men in three bits for each side and kind, so a side 0 queen adds 1 << 12 and a side 1
// pawn 1 << 15. Captured men and both kings are left out, which makes 0 mean bare kings.
int MaterialSignature(const TbMan* men, const int* squares, int count) {
  int signature = 0;
  for (int i = 0; i < count; ++i)
    if (squares[i] >= 0 && men[i].kind != kKing) signature += 1 << (3 * (5 * men[i].side + men[i].kind - 1));
  return signature;
}

const Conversion* ConversionFor(const TbMan* men, const int* squares, int count) {
  // Has no lock of its own: it is reached only while SolveTable holds the solve mutex.
  static std::unordered_map<int, Conversion> known;
  const int signature = MaterialSignature(men, squares, count);
  if (signature == 0) return nullptr;   // bare kings
  auto found = known.find(signature);
  if (found != known.end()) return &found->second;
  std::string names[2] = {"k", "k"};
  for (int side = 0; side < 2; ++side)
    for (const char* k = "qrbnp"; *k; ++k) {
      const int kind = int(std::strchr("pnbrq", *k) - "pnbrq") + 1;
      for (int i = 0; i < count; ++i)
        if (squares[i] >= 0 && men[i].side == side && men[i].kind == kind) names[side] += *k;
    }
  int first = 0;
  std::string name = names[0] + names[1];
  // Table names fix which side comes first. When side 0 has lost its queen in kqkr, kkr is tried,
  // and if no such table exists krk is used with first = 1.
  if (!TableNumber(name)) {
    first = 1;
    name = names[1] + names[0];
  }
  // This may solve another table. The recursion ends because a capture removes a man and a
  // promotion removes a pawn without adding a man.
  const SolvedTable* table = &SolveTable(name);
  return &known.emplace(signature, Conversion{MakeMaterial(name), table, first}).first->second;
}

// The value for the side to move (stm, a board side of the parent) of a
// position after a capture or promotion; men with square -1 are gone.
int LookUpConverted(const TbMan* men, const int* squares, int count, int stm) {
  const Conversion* c = ConversionFor(men, squares, count);
  if (!c) return 0;
  const Material& m = c->material;
  int ordered[kMaxMen];
  bool used[kMaxMen + 2] = {};
  // The table's men may stand in another order than the parent's, so each is matched by side and
  // kind; used stops two like men from taking the same square.
  for (int i = 0; i < m.count; ++i) {
    const int board_side = m.men[i].side == 0 ? c->first : !c->first;
    for (int j = 0; j < count; ++j) {
      if (!used[j] && squares[j] >= 0 && men[j].side == board_side && men[j].kind == m.men[i].kind) {
        used[j] = true;
        ordered[i] = squares[j];
        break;
      }
    }
  }
  const int table_side = stm == c->first ? 0 : 1;
  const u64 index = IndexOf(m, ordered, table_side, -1, c->first);
  const std::vector<u8>& bytes = c->table->side_bytes[m.symmetric ? 0 : table_side];
  if (index >= bytes.size()) Fail("index past the end of " + m.name);
  const int value = ValueOfByte(i8(bytes[index]));
  if (value == kUnknown) Fail("no value stored in " + m.name);
  return value;
}

// ---- Moves ----

struct Child {
  bool converted;
  int value;   // of a converted child, for its side to move
  Node node;   // of an in-table child, stored form
};

template <typename Visit>
void ForEachMove(const Material& m, const Node& n, Visit visit) {
  // Calls visit with the man's index, the promotion kind or 0, the captured man's index or -1, and
  // the child as played, not in stored form. Moves that leave the mover's king attacked are
  // dropped.
  const Geometry& g = G();
  const int side = n.stm;
  const u64 occ = Occupied(m, n);
  const int pushed = n.ep ? PushedPawn(m, n) : -1;
  for (int i = 0; i < m.count; ++i) {
    if (m.men[i].side != side) continue;
    const TbMan man = m.men[i];
    const int from = n.sq[i];
    auto target = [&](int to, int promote, bool ep_capture) {
      int captured = -1;
      for (int j = 0; j < m.count; ++j)
        if (j != i && n.sq[j] == to) captured = j;
      // The captured pawn stands beside the mover, not on the target square, so the search above
      // cannot find it.
      if (ep_capture) captured = pushed;
      if (captured >= 0 && (m.men[captured].side == side || m.men[captured].kind == kKing)) return;
      Node child = n;
      child.sq[i] = to;
      child.stm = !side;
      child.ep = false;
      if (captured >= 0) child.sq[captured] = -1;
      // Own king attacked after the move: illegal.
      u64 child_occ = 0;
      for (int j = 0; j < m.count; ++j)
        if (child.sq[j] >= 0) child_occ |= u64(1) << child.sq[j];
      // Testing the board after the move covers pins, king steps into attack and lines opened by
      // an en passant capture, where two pawns leave a rank at once.
      const int king = KingOf(m, side);
      for (int j = 0; j < m.count; ++j)
        if (child.sq[j] >= 0 && m.men[j].side != side && Attacks(m.men[j], child.sq[j], child.sq[king], child_occ))
          return;
      visit(i, promote, captured, child);
    };
    switch (man.kind) {
      case kKing:
      case kKnight: {
        u64 targets = man.kind == kKing ? g.king[from] : g.knight[from];
        while (targets) {
          const int to = __builtin_ctzll(targets);
          targets &= targets - 1;
          target(to, 0, false);
        }
        break;
      }
      case kPawn: {
        const int step = Forward(side);
        const int one = from + step;
        const bool last = RankFor(one, side) == 7;
        auto advance = [&](int to) {
          if (last) {
            for (int promote : {kQueen, kRook, kBishop, kKnight}) target(to, promote, false);
          } else {
            target(to, 0, false);
          }
        };
        if (!((occ >> one) & 1)) {
          advance(one);
          if (RankFor(from, side) == 1 && !((occ >> (one + step)) & 1)) target(one + step, 0, false);
        }
        for (int df : {-1, 1}) {
          const int f = (from & 7) + df;
          if (f < 0 || f > 7) continue;
          const int to = one + df;
          if ((occ >> to) & 1) advance(to);
          else if (pushed >= 0 && to == EpTarget(m, n, pushed)) target(to, 0, true);
        }
        break;
      }
      default: {
        static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        const int first = man.kind == kBishop ? 4 : 0, last = man.kind == kRook ? 4 : 8;
        for (int d = first; d < last; ++d) {
          for (int f = (from & 7) + dirs[d][0], r = (from >> 3) + dirs[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
               f += dirs[d][0], r += dirs[d][1]) {
            const int to = r * 8 + f;
            target(to, 0, false);
            if ((occ >> to) & 1) break;
          }
        }
        break;
      }
    }
  }
}

// Every legal move of a node: converted children with their values and
// in-table children in stored form.
template <typename Visit>
void ForEachChild(const Material& m, const Node& n, Visit visit) {
  ForEachMove(m, n, [&](int i, int promote, int captured, Node child) {
    if (captured >= 0 || promote) {
      TbMan men[kMaxMen];
      std::copy(m.men, m.men + m.count, men);
      if (promote) men[i].kind = promote;
      visit(Child{true, LookUpConverted(men, child.sq, m.count, child.stm), {}});
      return;
    }
    // PushedPawn sees only squares, so the double step of this very move is checked as well; the
    // same squares reached by another move give the plain node.
    child.ep = PushedPawn(m, child) >= 0 && m.men[i].kind == kPawn && std::abs(child.sq[i] - n.sq[i]) == 16;
    Canonicalise(m, child);
    visit(Child{false, 0, child});
  });
}

// ---- The retrograde pass ----

struct NodeState {
  i8 value = kUnknown;
  u8 open_children = 0;   // in-table children not yet known as won for the opponent
  u8 conversion_win = 0;  // shortest win through a capture or promotion, 0 none
  u8 conversion_loss = 0; // longest loss among converted children
  bool conversion_draw = false;
  bool stored = false;
  bool propagated = false;   // its predecessors have heard of its win
};

// Keeps each key once, in any order.
void Distinct(std::vector<u64>& keys) {
  // Different moves can lead to the same stored form by symmetry. Child counts and predecessor
  // lists must both drop the repeats, or open_children would not reach 0 at the right moment. The
  // quadratic search suits such short lists.
  size_t kept = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    bool seen = false;
    for (size_t j = 0; j < kept && !seen; ++j) seen = keys[j] == keys[i];
    if (!seen) keys[kept++] = keys[i];
  }
  keys.resize(kept);
}

struct Solver {
  const Material& m;
  std::vector<NodeState> plain;
  std::unordered_map<u32, NodeState> ep;   // by the id of the same squares
  std::vector<std::vector<u64>> losses, wins;

  bool both_sides_pawns = false;

  explicit Solver(const Material& material) : m(material) {
    bool pawns[2] = {};
    for (int i = 0; i < m.count; ++i)
      if (m.men[i].kind == kPawn) pawns[m.men[i].side] = true;
    both_sides_pawns = pawns[0] && pawns[1];
  }

  // Even keys are plain nodes, odd ones the en passant form of the same squares.
  static u64 Key(const Material& m, const Node& n) { return u64(NodeId(m, n)) * 2 + n.ep; }
  Node NodeOfKey(u64 key) const {
    Node n = NodeOfId(m, u32(key / 2));
    n.ep = key & 1;
    return n;
  }
  NodeState& State(u64 key) {
    if (!(key & 1)) return plain[key / 2];
    // Returned when no such en passant form was made. It is reset on each call and marked
    // kIllegal, so callers pass over it.
    static NodeState absent;
    auto found = ep.find(u32(key / 2));
    if (found != ep.end()) return found->second;
    absent = NodeState{};
    absent.value = kIllegal;
    return absent;
  }

  void Bucket(std::vector<std::vector<u64>>& buckets, int level, u64 key) {
    if (level >= int(buckets.size())) buckets.resize(size_t(level) + 1);
    buckets[size_t(level)].push_back(key);
  }

  // Buffers reused from node to node.
  std::vector<u64> predecessor_keys, child_keys;

  // Stored-form predecessors of a node, each once; valid until the next
  // call.
  const std::vector<u64>& Predecessors(const Node& n) {
    std::vector<u64>& keys = predecessor_keys;
    keys.clear();
    const int mover = !n.stm;   // the side that made the last move
    const u64 occ = Occupied(m, n);
    // Illegal positions are stored as such, so the state tells them.
    auto add = [&](Node before) {
      before.stm = mover;
      before.ep = false;
      Node plain_form = before;
      Canonicalise(m, plain_form);
      const u32 id = NodeId(m, plain_form);
      if (plain[id].value == kIllegal) return;
      keys.push_back(u64(id) * 2);
      // The earlier position may itself have carried an en passant right that this move let lapse,
      // so that form is a predecessor too.
      if (both_sides_pawns) {
        before.ep = true;
        if (PushedPawn(m, before) >= 0) {
          Canonicalise(m, before);
          keys.push_back(Key(m, before));
        }
      }
    };
    if (n.ep) {
      // Only the double step itself leads here.
      const int pushed = PushedPawn(m, n);
      Node before = n;
      before.sq[pushed] = n.sq[pushed] - 2 * Forward(mover);
      add(before);
    } else {
      // Only quiet moves are taken back. A capture or promotion changes the material, so it never
      // links two nodes of one table.
      const Geometry& g = G();
      for (int i = 0; i < m.count; ++i) {
        if (m.men[i].side != mover) continue;
        const int at = n.sq[i];
        auto from = [&](int square) {
          Node before = n;
          before.sq[i] = square;
          add(before);
        };
        switch (m.men[i].kind) {
          case kKing:
          case kKnight: {
            u64 origins = (m.men[i].kind == kKing ? g.king[at] : g.knight[at]) & ~occ;
            while (origins) {
              from(__builtin_ctzll(origins));
              origins &= origins - 1;
            }
            break;
          }
          case kPawn: {
            const int back = at - Forward(mover);
            if (RankFor(at, mover) >= 2 && !((occ >> back) & 1)) {
              from(back);
              // A double step that left a capture en passant open led
              // to the en passant form instead.
              const int origin = back - Forward(mover);
              Node plain_after = n;
              plain_after.ep = true;
              if (RankFor(at, mover) == 3 && !((occ >> origin) & 1) && PushedPawn(m, plain_after) < 0) from(origin);
            }
            break;
          }
          default: {
            static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            const int kind = m.men[i].kind;
            const int first = kind == kBishop ? 4 : 0, last = kind == kRook ? 4 : 8;
            for (int d = first; d < last; ++d)
              for (int f = (at & 7) + dirs[d][0], r = (at >> 3) + dirs[d][1];
                   f >= 0 && f < 8 && r >= 0 && r < 8 && !((occ >> (r * 8 + f)) & 1); f += dirs[d][0], r += dirs[d][1])
                from(r * 8 + f);
            break;
          }
        }
      }
    }
    Distinct(keys);
    return keys;
  }

  // Settles what the moves alone decide and queues it for Run. In-table children are only counted,
  // because their values are not known yet; a node left at kUnknown waits for them.
  void Initialise(u64 key, NodeState& s) {
    const Node n = NodeOfKey(key);
    s.stored = true;
    std::vector<u64>& children = child_keys;
    children.clear();
    int legal = 0;
    ForEachChild(m, n, [&](const Child& c) {
      ++legal;
      if (!c.converted) {
        children.push_back(Key(m, c.node));
        return;
      }
      if (c.value < 0) {
        // Distances count the winner's moves, so a child lost in n is a win in n + 1: value -5
        // means a loss in 4, and win becomes 5.
        const int win = -c.value - 1 + 1;
        if (!s.conversion_win || win < s.conversion_win) s.conversion_win = u8(win);
      } else if (c.value == 0) {
        s.conversion_draw = true;
      } else {
        // The loser's move adds nothing: a child won in 7 makes a loss in 7, and the longest is
        // kept.
        s.conversion_loss = u8(std::max<int>(s.conversion_loss, c.value));
      }
    });
    Distinct(children);
    s.open_children = u8(children.size());
    if (legal == 0) {
      if (InCheck(m, n, n.stm)) {
        s.value = i8(Loss(0));
        Bucket(losses, 0, key);
      } else {
        // Stalemate is final. Not being a win, it never lowers a predecessor's open_children, so
        // it keeps that node from being counted as lost.
        s.value = 0;
      }
      return;
    }
    // Only queued, with the value still open, since an in-table win may turn out shorter.
    if (s.conversion_win) {
      Bucket(wins, s.conversion_win, key);
    } else if (children.empty() && !s.conversion_draw) {
      s.value = i8(Loss(s.conversion_loss));
      Bucket(losses, s.conversion_loss, key);
    }
  }

  void Run() {
    const u32 count = NodeCount(m);
    plain.assign(count, NodeState{});
    for (u32 id = 0; id < count; ++id) {
      Node n = NodeOfId(m, id);
      if (!PlainLegal(m, n)) {
        plain[id].value = kIllegal;
        continue;
      }
      Node canonical = n;
      Canonicalise(m, canonical);
      // On the diagonal two ids can describe one position. The one that is not in stored form is
      // shut out, so the position is solved once.
      if (NodeId(m, canonical) != id) {
        plain[id].value = kIllegal;
        continue;
      }
      Initialise(u64(id) * 2, plain[id]);
      n.ep = true;
      if (both_sides_pawns && PushedPawn(m, n) >= 0) Initialise(u64(id) * 2 + 1, ep[id]);
    }
    // Distances are handled in rising order: losses in n give wins in n + 1, and wins in n + 1
    // give losses no shorter than that. So the first win found for a node is its shortest. The
    // sizes are read anew each round because buckets grow.
    for (int level = 0; level < int(std::max(losses.size(), wins.size())) + 1; ++level) {
      if (level < int(losses.size())) {
        for (size_t i = 0; i < losses[size_t(level)].size(); ++i) {
          for (u64 p : Predecessors(NodeOfKey(losses[size_t(level)][i]))) {
            NodeState& s = State(p);
            if (s.value != kUnknown || !s.stored) continue;
            s.value = i8(Win(level + 1));
            Bucket(wins, level + 1, p);
          }
        }
      }
      const int w = level + 1;
      if (w >= int(wins.size())) continue;
      for (size_t i = 0; i < wins[size_t(w)].size(); ++i) {
        const u64 key = wins[size_t(w)][i];
        NodeState& own = State(key);
        if (own.value == kUnknown) own.value = i8(Win(w));   // through a conversion
        // A queued conversion win may be out of date or a duplicate. If it was 5 and an in-table
        // win in 3 turned up, value no longer matches; if both were 5, propagated stops a second
        // count in the predecessors.
        if (own.value != Win(w) || own.propagated) continue;
        own.propagated = true;
        for (u64 p : Predecessors(NodeOfKey(key))) {
          NodeState& s = State(p);
          if (s.value != kUnknown || !s.stored || s.open_children == 0) continue;
          // When the last open child falls, the node is lost unless a conversion wins or draws. A
          // conversion win already waits in wins.
          if (--s.open_children != 0 || s.conversion_win || s.conversion_draw) continue;
          // Wins arrive in rising order, so w is the longest in-table defence, but a converted
          // child may last longer. With w = 4 and conversion_loss = 7 the node is a loss in 7.
          const int loss = std::max<int>(w, s.conversion_loss);
          s.value = i8(Loss(loss));
          Bucket(losses, loss, p);
        }
      }
    }
  }

};

// Needs a finished Run. Entries that no node reaches keep 127, which ValueOfByte reports as
// kUnknown.
void WriteImages(const Material& m, Solver& solver, SolvedTable& out) {
  const TableDescriptor& d = table_descriptors[m.table];
  for (int side = 0; side < (m.symmetric ? 1 : 2); ++side) out.side_bytes[side].assign(d.entry_count[side], 127);
  auto write = [&](const Node& n, int value) {
    const int transforms = m.pawns ? 2 : 8;
    for (int t = 0; t < transforms; ++t) {
      int squares[kMaxMen];
      for (int i = 0; i < m.count; ++i) squares[i] = Transform(n.sq[i], t);
      int ep_square = -1;
      if (n.ep) ep_square = Transform(EpTarget(m, n, PushedPawn(m, n)), t);
      const u64 index = IndexOf(m, squares, n.stm, ep_square, 0);
      std::vector<u8>& bytes = out.side_bytes[m.symmetric ? 0 : n.stm];
      if (index >= bytes.size()) Fail("index past the entries of " + m.name);
      const u8 byte = ByteOfValue(value);
      if (bytes[index] != 127 && bytes[index] != byte) {
        // Only a symmetric table's two sides to move may meet here, and
        // then they agree.
        Fail("two positions of " + m.name + " share an index with different values");
      }
      bytes[index] = byte;
    }
  };
  const u32 count = NodeCount(m);
  for (u32 id = 0; id < count; ++id) {
    if (!solver.plain[id].stored) continue;
    // Neither a forced win nor a forced loss was found, so the node is a draw.
    write(NodeOfId(m, id), solver.plain[id].value == kUnknown ? 0 : solver.plain[id].value);
  }
  for (auto& [id, state] : solver.ep) {
    if (!state.stored) continue;
    Node n = NodeOfId(m, id);
    n.ep = true;
    write(n, state.value == kUnknown ? 0 : state.value);
  }
}

}  // namespace

const SolvedTable& SolveTable(const std::string& name) {
  // Held for the whole solve, so a second thread asking for the same table waits and then finds it
  // cached. It also guards the map in ConversionFor.
  std::lock_guard<std::recursive_mutex> hold(SolveMutex());
  auto found = Solved().find(name);
  if (found != Solved().end()) return found->second;
  const Material& m = MakeMaterial(name);
  Solver solver(m);
  solver.Run();
  SolvedTable table;
  WriteImages(m, solver, table);
  // Cached only when complete. Map entries keep their address, so references given out earlier
  // survive later solves.
  return Solved().emplace(name, std::move(table)).first->second;
}

// Gives 1, 0 or -1 with the distance, and 2 for an entry never filled. Byte 126 becomes {1, 1} and
// -126 becomes {-1, 0}, mated on the spot.
TbOutcome OutcomeOfByte(int byte) {
  const int v = ValueOfByte(i8(byte));
  if (v == kUnknown) return {2, 0};
  if (v > 0) return {1, v};
  if (v < 0) return {-1, -v - 1};
  return {0, 0};
}

std::vector<TbMan> TableMen(const std::string& name) { return MenOfName(name); }

// Walks all placements without folding symmetries, so mirror images are visited too. The same
// position object is passed each time; a visitor that wants to keep it must copy it.
void ForEachLegalPosition(const std::string& table, const std::function<void(const TbPosition&)>& visit) {
  const Material& m = MakeMaterial(table);
  TbPosition position;
  position.squares.assign(size_t(m.count), 0);
  u32 total = 1;
  for (int i = 0; i < m.count; ++i) total *= 64;
  for (u32 code = 0; code < total * 2; ++code) {
    Node n;
    n.stm = int(code & 1);
    n.ep = false;
    u32 rest = code >> 1;
    for (int i = 0; i < m.count; ++i, rest /= 64) n.sq[i] = int(rest % 64);
    if (!PlainLegal(m, n)) continue;
    for (int i = 0; i < m.count; ++i) position.squares[size_t(i)] = n.sq[i];
    position.side_to_move = n.stm;
    position.ep_square = -1;
    visit(position);
    const int pushed = PushedPawn(m, n);
    // Such squares are visited twice, first without and then with the en passant square.
    if (pushed >= 0) {
      position.ep_square = EpTarget(m, n, pushed);
      visit(position);
    }
  }
}

// The position's squares must follow the order of TableMen, and ep_square is the square passed
// over, or negative for none.
u64 EngineIndexOf(const std::string& table, const TbPosition& position) {
  const Material& m = MakeMaterial(table);
  return IndexOf(m, position.squares.data(), position.side_to_move, position.ep_square, 0);
}

// Solves the table on first use. A symmetric table keeps one byte array, so there the side to move
// matters only through the index.
TbOutcome SolvedOutcome(const std::string& table, const TbPosition& position) {
  const SolvedTable& solved = SolveTable(table);
  const Material& m = MakeMaterial(table);
  const u64 index = EngineIndexOf(table, position);
  return OutcomeOfByte(i8(solved.side_bytes[m.symmetric ? 0 : position.side_to_move][index]));
}

}  // namespace tb_fixtures
