// The index numbers worked out by hand for single positions, one per shape
// of the index scheme: they pin the numbering the table files are laid out
// by, so any change of a digit, radix or offset shows here.
#include <gtest/gtest.h>

#include "tests/tb_position.h"

namespace {

// One row is a position, the table side it is looked up on, and the number the side's index
// function must give. The men are written as TbList reads them: a kind letter and a square each,
// separated by spaces.
struct WorkedIndex {
  const char* table;
  int side;
  const char* first;
  const char* second;
  // A null pointer means no en passant square and reaches the index function as kNoEpSquare. A
  // name such as "d6" is turned into a square number first.
  const char* ep;
  // Passed on unchanged. With 1 the first-named side's men are the black ones, so the two knpkp
  // rows for 231348315 are one position with its ranks turned: Nf3 and c3 become Nf6 and c6.
  int colours_inverted;
  // Needs 64 bits: the krpknp row's 12942025868 is already above 2^32.
  u64 index;
};

// Equal numbers are deliberate. The knpknp pair is a single board with Black to move, named once
// with White's men first on side 1 and once with Black's men first on side 0, so both rows must
// give 3932498350.
const WorkedIndex worked_indices[] = {
    // Three and four men.
    {"krk", 0, "Kd4 Rf8", "Kh8", nullptr, 0, 27035},
    // Five men, two against one.
    {"kppkn", 0, "Ke1 Pa2 Pb2", "Ke8 Ng8", nullptr, 0, 14093034},
    {"kbnkp", 1, "Kc3 Bd4 Ne4", "Kf6 Pf5", nullptr, 0, 100395446},
    {"kqrkn", 0, "Kb2 Qd5 Ra8", "Kg7 Nh1", nullptr, 0, 45587767},
    {"knpkp", 0, "Kb1 Nc3 Pe5", "Kh8 Pd5", "d6", 0, 218576270},
    {"knpkp", 1, "Kb1 Nc5 Pg4", "Ke6 Pd5", nullptr, 0, 86474095},
    {"knpkp", 1, "Kb1 Nf3 Pc4", "Ke6 Pd4", "c3", 0, 231348315},
    {"knpkp", 1, "Kb8 Nf6 Pc5", "Ke3 Pd5", "c6", 1, 231348315},
    // Six men, two against two.
    {"kqrkbn", 0, "Kc1 Qd7 Rh2", "Kf5 Ba8 Ne3", nullptr, 0, 1405574246},
    {"krpkbn", 0, "Kf2 Ra1 Pe4", "Kc7 Bb5 Ng6", nullptr, 0, 3675750657},
    {"knpkpp", 1, "Kb3 Ne5 Pc4", "Kg6 Pf7 Ph5", nullptr, 0, 1501681897},
    {"kppkpp", 0, "Kg1 Pd5 Pf5", "Kb8 Pe5 Pa6", "e6", 0, 1872999026},
    {"krpknp", 1, "Ka1 Rc7 Pe4", "Kh6 Nb5 Pf4", "e3", 0, 12942025868ull},
    {"knpknp", 1, "Kb3 Ne5 Pc4", "Kg6 Nd8 Ph5", nullptr, 0, 3932498350ull},
    {"knpknp", 0, "Kg6 Nd8 Ph5", "Kb3 Ne5 Pc4", nullptr, 1, 3932498350ull},
    // Five men, three against the bare king.
    {"krbnk", 1, "Kc1 Rd1 Be1 Nf1", "Ka1", nullptr, 0, 3721},
    {"kbbnk", 1, "Kc1 Bd1 Be1 Nf1", "Ka1", nullptr, 0, 127},
    {"kpppk", 0, "Ka1 Pb2 Pc3 Pd4", "Kh8", nullptr, 0, 886876},
    {"kpppk", 0, "Ka8 Pb7 Pc6 Pd5", "Kh1", nullptr, 1, 886876},
    {"kpppk", 1, "Ka1 Pb2 Pc3 Pd4", "Kh8", nullptr, 0, 986612},
    {"knnnk", 0, "Kc3 Na1 Nb1 Nh8", "Ke5", nullptr, 0, 10686670},
    {"knnnk", 1, "Kc3 Na1 Nb1 Nh8", "Ke5", nullptr, 0, 17283680},
    {"kbnpk", 1, "Ke1 Bc4 Nf3 Pe2", "Ke8", nullptr, 0, 39727276},
    {"krbnk", 0, "Ka1 Rh8 Bg7 Ne5", "Kc3", nullptr, 0, 2591754},
    // Six men, three against one.
    {"krbnkn", 1, "Kc1 Rd1 Be1 Nf1", "Ka1 Nh8", nullptr, 0, 12312180},
    {"krbnkn", 0, "Ka1 Rd1 Be2 Nf1", "Kc3 Nh8", nullptr, 0, 142624534},
    {"kbbnkp", 1, "Ke1 Bc4 Bd4 Nf3", "Ke8 Pe7", nullptr, 0, 1132305302},
    {"kbnnkp", 1, "Ke1 Bc4 Nd4 Nf3", "Ke8 Pe7", nullptr, 0, 1132331318},
    {"knnnkp", 0, "Ke1 Nc4 Nd4 Nf3", "Ke8 Pe7", nullptr, 0, 317142907},
    {"kpppkn", 0, "Ke1 Pa2 Pb2 Pc2", "Ke8 Ng8", nullptr, 0, 202422622},
    {"kpppkn", 1, "Ke1 Pa2 Pb2 Pc2", "Ke8 Ng8", nullptr, 0, 1724117223},
    {"knppkn", 1, "Ke1 Nd4 Pa2 Pb2", "Ke8 Ng8", nullptr, 0, 6634131243ull},
    {"kbnpkp", 0, "Ke1 Bc4 Nf3 Pe2", "Ke8 Pe7", nullptr, 0, 1649560875},
    {"kbnpkp", 1, "Ke1 Bc4 Nf3 Pe2", "Ke8 Pe7", nullptr, 0, 1744902686},
    {"kpppkp", 0, "Ke1 Pa2 Pb2 Pc2", "Ke8 Ph7", nullptr, 0, 154390132},
    {"kpppkp", 1, "Ke1 Pa2 Pb2 Pc2", "Ke8 Ph7", nullptr, 0, 169998115},
    {"kbnpkp", 0, "Ke1 Bc4 Nf3 Pe5", "Ke8 Pd5", "d6", 0, 12905314114ull},
    {"knppkp", 0, "Ke1 Nf3 Pe5 Pa2", "Ke8 Pd5", "d6", 0, 4741341126ull},
    {"kpppkp", 0, "Ke1 Pe5 Pa2 Ph2", "Ke8 Pd5", "d6", 0, 1175809860},
    {"kbnpkp", 1, "Ke1 Bc4 Nf3 Pe4", "Ke8 Pd4", "e3", 0, 13668318983ull},
    {"knppkp", 1, "Kg1 Nf3 Pe4 Pa2", "Ke8 Pd4", "e3", 0, 5269868471ull},
    {"kpppkp", 1, "Kg1 Pe4 Pa2 Ph2", "Ke8 Pd4", "e3", 0, 1347345729},
};

TEST(TablebaseWorkedIndex, EveryWorkedPositionHasItsNumber) {
  for (const WorkedIndex& w : worked_indices) {
    // The rows share the assertions below, so without this trace a failure would not tell which
    // position it came from.
    SCOPED_TRACE(std::string(w.table) + " side " + std::to_string(w.side) + " " + w.first + " / " +
                 w.second);
    // TbTableNumber gives 0 for an unknown name, which must not go on to GetIndexFunction. A
    // failure here ends the whole test, while a wrong number below lets the remaining rows run.
    ASSERT_NE(TbTableNumber(w.table), 0);
    EXPECT_EQ(TbIndex(w.table, w.side, w.first, w.second, w.ep, w.colours_inverted), w.index);
  }
}

}  // namespace
