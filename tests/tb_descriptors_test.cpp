// The table descriptors against the numbers the table list gives: names by
// table number, flags, entry counts and index spaces of every table side
// the list spells out, and the material trie that finds a table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tablebases/index_functions.h"
#include "tests/tb_position.h"

namespace {

// One table with one side to move. The two sizes are separate because an index may belong to the
// index space and still lie past the last stored entry. Each is checked against its own source:
// TableIndexSpace for the first, the descriptor for the second.
struct SideSize {
  const char* table;
  // Either 0 or 1, used directly as the index into entry_count. The sizes of the two sides often
  // differ, as with 25635 and 28644 for kqk, so exchanging the sides would fail such rows.
  int side;
  // Some values can be worked out by hand. For kqk side 1, 462 king placements times 62 free
  // squares give 28644, and kbk, knk and krk have the same. A second, different piece multiplies
  // this by 61, so kqbk has 1747284; two equal pieces can be swapped, which halves it to 873642
  // for kqqk.
  u64 space;
  // For kqk side 0 this is 25629 against a space of 25635, so the last six indexes have no stored
  // entry. Bounds for reading must come from this number, not from the space.
  u64 entry_count;
};

// The expected descriptor of one table, with its number, its flags and the counts of both sides.
// The rows cover different combinations of flag bits, and their numbers run from the first table
// to the last.
struct TellingRow {
  const char* table;
  // Serves both as the position in table_descriptors and as the expected table_id. A descriptor
  // that is right in itself but sits in the wrong slot therefore fails.
  int number;
  // The complete flag value, compared as a whole, so a surplus bit fails just as a missing one
  // does.
  int flags;
  // A count of stored entries, not the index space. For kppkp it is 84219361, one less than the
  // space of 84219362 in part_side_sizes.
  u64 entry_count0;
  u64 entry_count1;
};

// Every table side whose index space or entry count is listed; the sides
// whose file ends early are exactly those where the two differ.
const SideSize part_side_sizes[] = {
    {"kbk", 0, 27243ull, 27243ull},
    {"kbk", 1, 28644ull, 28644ull},
    {"knk", 0, 26282ull, 26282ull},
    {"knk", 1, 28644ull, 28644ull},
    {"kpk", 0, 81664ull, 81664ull},
    {"kpk", 1, 84012ull, 84012ull},
    {"kqk", 0, 25635ull, 25629ull},
    {"kqk", 1, 28644ull, 28644ull},
    {"krk", 0, 27036ull, 27030ull},
    {"krk", 1, 28644ull, 28644ull},
    {"kbbk", 0, 789885ull, 789885ull},
    {"kbbk", 1, 873642ull, 873642ull},
    {"kbkb", 0, 1661823ull, 1661823ull},
    {"kbkb", 1, 1661823ull, 1661823ull},
    {"kbkn", 0, 1661823ull, 1661823ull},
    {"kbkn", 1, 1603202ull, 1603202ull},
    {"kbkp", 0, 5112000ull, 5112000ull},
    {"kbkp", 1, 4981504ull, 4981504ull},
    {"kbnk", 0, 1550621ull, 1550620ull},
    {"kbnk", 1, 1747284ull, 1747284ull},
    {"kbpk", 0, 4817128ull, 4817128ull},
    {"kbpk", 1, 5124732ull, 5124732ull},
    {"knkn", 0, 1603202ull, 1603202ull},
    {"knkn", 1, 1603202ull, 1603202ull},
    {"knkp", 0, 4931904ull, 4931904ull},
    {"knkp", 1, 4981504ull, 4981504ull},
    {"knnk", 0, 735304ull, 735304ull},
    {"knnk", 1, 873642ull, 873642ull},
    {"knpk", 0, 4648581ull, 4648581ull},
    {"knpk", 1, 5124732ull, 5124732ull},
    {"kpkp", 0, 3863492ull, 3863492ull},
    {"kpkp", 1, 3863492ull, 3863492ull},
    {"kppk", 0, 1806671ull, 1806671ull},
    {"kppk", 1, 1912372ull, 1912372ull},
    {"kqbk", 0, 1512507ull, 1512507ull},
    {"kqbk", 1, 1747284ull, 1747284ull},
    {"kqkb", 0, 1563735ull, 1563735ull},
    {"kqkb", 1, 1661823ull, 1661823ull},
    {"kqkn", 0, 1563735ull, 1563735ull},
    {"kqkn", 1, 1603202ull, 1603202ull},
    {"kqkp", 0, 4810176ull, 4810080ull},
    {"kqkp", 1, 4981504ull, 4981504ull},
    {"kqkq", 0, 1563735ull, 1563735ull},
    {"kqkq", 1, 1563735ull, 1563735ull},
    {"kqkr", 0, 1563735ull, 1563735ull},
    {"kqkr", 1, 1649196ull, 1649196ull},
    {"kqnk", 0, 1459616ull, 1459616ull},
    {"kqnk", 1, 1747284ull, 1747284ull},
    {"kqpk", 0, 4533584ull, 4533490ull},
    {"kqpk", 1, 5124732ull, 5124732ull},
    {"kqqk", 0, 699072ull, 698739ull},
    {"kqqk", 1, 873642ull, 873642ull},
    {"kqrk", 0, 1500642ull, 1500276ull},
    {"kqrk", 1, 1747284ull, 1747284ull},
    {"krbk", 0, 1594560ull, 1594560ull},
    {"krbk", 1, 1747284ull, 1747284ull},
    {"krkb", 0, 1649196ull, 1649196ull},
    {"krkb", 1, 1661823ull, 1661823ull},
    {"krkn", 0, 1649196ull, 1649196ull},
    {"krkn", 1, 1603202ull, 1603202ull},
    {"krkp", 0, 5072832ull, 5072736ull},
    {"krkp", 1, 4981504ull, 4981504ull},
    {"krkr", 0, 1649196ull, 1649196ull},
    {"krkr", 1, 1649196ull, 1649196ull},
    {"krnk", 0, 1538479ull, 1538479ull},
    {"krnk", 1, 1747284ull, 1747284ull},
    {"krpk", 0, 4779624ull, 4779530ull},
    {"krpk", 1, 5124732ull, 5124732ull},
    {"krrk", 0, 777639ull, 777300ull},
    {"krrk", 1, 873642ull, 873642ull},
    {"kbbbk", 0, 15010230ull, 15010230ull},
    {"kbbbk", 1, 17472840ull, 17472840ull},
    {"kbbnk", 0, 44983620ull, 44983618ull},
    {"kbbnk", 1, 52418520ull, 52418520ull},
    {"kbbpk", 0, 139715040ull, 139715040ull},
    {"kbbpk", 1, 153741960ull, 153741960ull},
    {"kbnkb", 0, 93037260ull, 93037200ull},
    {"kbnkn", 0, 93037260ull, 93037200ull},
    {"kbnkp", 0, 290989632ull, 290989584ull},
    {"kbnkp", 1, 298890240ull, 298890240ull},
    {"kbnkq", 0, 93037260ull, 93037200ull},
    {"kbnkr", 0, 93037260ull, 93037200ull},
    {"kbnnk", 0, 43406296ull, 43406294ull},
    {"kbnnk", 1, 52418520ull, 52418520ull},
    {"kbnpk", 0, 274352986ull, 274352939ull},
    {"kbnpk", 1, 307483920ull, 307483920ull},
    {"kbppk", 0, 106602156ull, 106602156ull},
    {"kbppk", 1, 114742320ull, 114742320ull},
    {"knnkp", 1, 149445120ull, 149445120ull},
    {"knnnk", 0, 13486227ull, 13486227ull},
    {"knnnk", 1, 17472840ull, 17472840ull},
    {"knnpk", 0, 130135501ull, 130135501ull},
    {"knnpk", 1, 153741960ull, 153741960ull},
    {"knpkn", 1, 295914240ull, 295914240ull},
    {"knpkp", 0, 219921779ull, 219921779ull},
    {"knpkp", 1, 231758952ull, 231758952ull},
    {"knppk", 0, 102898651ull, 102898651ull},
    {"knppk", 1, 114742320ull, 114742320ull},
    {"kppkn", 0, 108400260ull, 108400260ull},
    {"kppkn", 1, 115899744ull, 115899744ull},
    {"kppkp", 0, 84219362ull, 84219361ull},
    {"kppkp", 1, 89391280ull, 89391280ull},
    {"kppkq", 1, 113039136ull, 113036880ull},
    {"kppkr", 1, 119211552ull, 119209296ull},
    {"kpppk", 0, 26061704ull, 26061704ull},
    {"kpppk", 1, 28388716ull, 28388716ull},
    {"kqbbk", 0, 43879680ull, 43879679ull},
    {"kqbbk", 1, 52418520ull, 52418520ull},
    {"kqbkr", 1, 98951760ull, 98951760ull},
    {"kqbnk", 0, 86166719ull, 86166717ull},
    {"kqbnk", 1, 104837040ull, 104837040ull},
    {"kqbpk", 0, 267576632ull, 267576632ull},
    {"kqbpk", 1, 307483920ull, 307483920ull},
    {"kqnnk", 0, 40873647ull, 40873646ull},
    {"kqnnk", 1, 52418520ull, 52418520ull},
    {"kqnpk", 0, 258294639ull, 258294639ull},
    {"kqnpk", 1, 307483920ull, 307483920ull},
    {"kqpkp", 0, 214481416ull, 214481388ull},
    {"kqppk", 0, 100347222ull, 100347220ull},
    {"kqppk", 1, 114742320ull, 114742320ull},
    {"kqqbk", 0, 41270973ull, 41270973ull},
    {"kqqbk", 1, 52418520ull, 52418520ull},
    {"kqqkp", 0, 131175648ull, 131170128ull},
    {"kqqkq", 0, 41944320ull, 41944320ull},
    {"kqqnk", 0, 39840787ull, 39840787ull},
    {"kqqnk", 1, 52418520ull, 52418520ull},
    {"kqqpk", 0, 123694264ull, 123688859ull},
    {"kqqpk", 1, 153741960ull, 153741960ull},
    {"kqqqk", 0, 12489057ull, 12479974ull},
    {"kqqqk", 1, 17472840ull, 17472840ull},
    {"kqqrk", 0, 40936806ull, 40916820ull},
    {"kqqrk", 1, 52418520ull, 52418520ull},
    {"kqrbk", 0, 88558020ull, 88557959ull},
    {"kqrbk", 1, 104837040ull, 104837040ull},
    {"kqrkb", 0, 90038520ull, 90038460ull},
    {"kqrkn", 0, 90038520ull, 90038460ull},
    {"kqrkp", 0, 281574144ull, 281568240ull},
    {"kqrkq", 0, 90038520ull, 90038460ull},
    {"kqrkr", 0, 90038520ull, 90038460ull},
    {"kqrnk", 0, 85470663ull, 85470603ull},
    {"kqrnk", 1, 104837040ull, 104837040ull},
    {"kqrpk", 0, 265427688ull, 265421907ull},
    {"kqrpk", 1, 307483920ull, 307483920ull},
    {"kqrrk", 0, 43177698ull, 43157690ull},
    {"kqrrk", 1, 52418520ull, 52418520ull},
    {"krbbk", 0, 46242090ull, 46242089ull},
    {"krbbk", 1, 52418520ull, 52418520ull},
    {"krbnk", 0, 90787360ull, 90787358ull},
    {"krbnk", 1, 104837040ull, 104837040ull},
    {"krbpk", 0, 281991360ull, 281991360ull},
    {"krbpk", 1, 307483920ull, 307483920ull},
    {"krnnk", 0, 43056199ull, 43056198ull},
    {"krnnk", 1, 52418520ull, 52418520ull},
    {"krnpk", 0, 272153675ull, 272153675ull},
    {"krnpk", 1, 307483920ull, 307483920ull},
    {"krpkp", 0, 226121904ull, 226121876ull},
    {"krppk", 0, 105758668ull, 105758666ull},
    {"krppk", 1, 114742320ull, 114742320ull},
    {"krrbk", 0, 45873720ull, 45873720ull},
    {"krrbk", 1, 52418520ull, 52418520ull},
    {"krrkp", 0, 145906848ull, 145901232ull},
    {"krrnk", 0, 44265261ull, 44265261ull},
    {"krrnk", 1, 52418520ull, 52418520ull},
    {"krrpk", 0, 137496696ull, 137491197ull},
    {"krrpk", 1, 153741960ull, 153741960ull},
    {"krrrk", 0, 14654106ull, 14644690ull},
    {"krrrk", 1, 17472840ull, 17472840ull},
    {"kbbkbn", 1, 2744599170ull, 2744597400ull},
    {"kbbnkb", 0, 2654033580ull, 2654033462ull},
    {"kbbnkn", 0, 2654033580ull, 2654033462ull},
    {"kbbnkq", 0, 2654033580ull, 2654033462ull},
    {"kbbnkr", 0, 2654033580ull, 2654033462ull},
    {"kbnkbn", 0, 5489198340ull, 5489194800ull},
    {"kbnkbn", 1, 5489198340ull, 5489194800ull},
    {"kbnkbp", 0, 17168388288ull, 17168385456ull},
    {"kbnknn", 0, 2744599170ull, 2744597400ull},
    {"kbnknp", 0, 17168388288ull, 17168385456ull},
    {"kbnkpp", 0, 6838256352ull, 6838255224ull},
    {"kbnnkb", 0, 2560971464ull, 2560971346ull},
    {"kbnnkn", 0, 2560971464ull, 2560971346ull},
    {"kbnnkq", 0, 2560971464ull, 2560971346ull},
    {"kbnnkr", 0, 2560971464ull, 2560971346ull},
    {"kbnpkb", 0, 16186826174ull, 16186823401ull},
    {"kbnpkn", 0, 16186826174ull, 16186823401ull},
    {"kbnpkq", 0, 16186826174ull, 16186823401ull},
    {"kbnpkr", 0, 16186826174ull, 16186823401ull},
    {"kbpknn", 1, 8141507232ull, 8141507232ull},
    {"knnknn", 0, 1301488080ull, 1301488080ull},
    {"knnknn", 1, 1301488080ull, 1301488080ull},
    {"knpknp", 0, 12972508017ull, 12972508017ull},
    {"knpknp", 1, 12972508017ull, 12972508017ull},
    {"knpkpp", 0, 5088408829ull, 5088408829ull},
    {"knpkpp", 1, 4966717366ull, 4966717366ull},
    {"kppkpp", 0, 1917741813ull, 1917741812ull},
    {"kppkpp", 1, 1917741813ull, 1917741812ull},
    {"kqbbkb", 0, 2588901120ull, 2588901061ull},
    {"kqbbkn", 0, 2588901120ull, 2588901061ull},
    {"kqbbkq", 0, 2588901120ull, 2588901061ull},
    {"kqbbkr", 0, 2588901120ull, 2588901061ull},
    {"kqbkbn", 1, 5489198340ull, 5489194800ull},
    {"kqbkqp", 1, 16048887360ull, 16048887306ull},
    {"kqbkrp", 1, 16919868960ull, 16919868906ull},
    {"kqbnkb", 0, 5083836421ull, 5083836303ull},
    {"kqbnkn", 0, 5083836421ull, 5083836303ull},
    {"kqbnkq", 0, 5083836421ull, 5083836303ull},
    {"kqbnkr", 0, 5083836421ull, 5083836303ull},
    {"kqnkbn", 1, 5489198340ull, 5489194800ull},
    {"kqnkqp", 1, 16048887360ull, 16048887306ull},
    {"kqnkrp", 1, 16919868960ull, 16919868906ull},
    {"kqnnkb", 0, 2411545173ull, 2411545114ull},
    {"kqnnkn", 0, 2411545173ull, 2411545114ull},
    {"kqnnkq", 0, 2411545173ull, 2411545114ull},
    {"kqnnkr", 0, 2411545173ull, 2411545114ull},
    {"kqpkbn", 1, 17168388288ull, 17168385456ull},
    {"kqpkpp", 0, 4962534896ull, 4962533664ull},
    {"kqqkbn", 1, 2744599170ull, 2744597400ull},
    {"kqqkpp", 0, 3082627728ull, 3082498008ull},
    {"kqqkqp", 1, 8024443680ull, 8024443626ull},
    {"kqqkqr", 1, 2656136340ull, 2656134570ull},
    {"kqqkrp", 1, 8459934480ull, 8459934426ull},
    {"kqqrkb", 0, 2415271554ull, 2415271436ull},
    {"kqqrkn", 0, 2415271554ull, 2415271436ull},
    {"kqqrkq", 0, 2415271554ull, 2415271436ull},
    {"kqqrkr", 0, 2415271554ull, 2415271436ull},
    {"kqrbkb", 0, 5224923180ull, 5224919581ull},
    {"kqrbkn", 0, 5224923180ull, 5224919581ull},
    {"kqrbkq", 0, 5224923180ull, 5224919581ull},
    {"kqrbkr", 0, 5224923180ull, 5224919581ull},
    {"kqrkbb", 0, 2656136340ull, 2656134570ull},
    {"kqrkbn", 0, 5312272680ull, 5312269140ull},
    {"kqrkbn", 1, 5489198340ull, 5489194800ull},
    {"kqrkbp", 0, 16612874496ull, 16612871664ull},
    {"kqrknn", 0, 2656136340ull, 2656134570ull},
    {"kqrknp", 0, 16612874496ull, 16612871664ull},
    {"kqrkpp", 0, 6616992384ull, 6616853640ull},
    {"kqrkqb", 0, 5312272680ull, 5312269140ull},
    {"kqrkqn", 0, 5312272680ull, 5312269140ull},
    {"kqrkqp", 0, 16612874496ull, 16612871664ull},
    {"kqrkqp", 1, 16048887360ull, 16048887306ull},
    {"kqrkqr", 0, 5312272680ull, 5312269140ull},
    {"kqrkqr", 1, 5312272680ull, 5312269140ull},
    {"kqrkrb", 0, 5312272680ull, 5312269140ull},
    {"kqrkrn", 0, 5312272680ull, 5312269140ull},
    {"kqrkrp", 0, 16612874496ull, 16612871664ull},
    {"kqrkrp", 1, 16919868960ull, 16919868906ull},
    {"kqrkrr", 0, 2656136340ull, 2656134570ull},
    {"kqrnkb", 0, 5042769117ull, 5042765577ull},
    {"kqrnkn", 0, 5042769117ull, 5042765577ull},
    {"kqrnkq", 0, 5042769117ull, 5042765577ull},
    {"kqrnkr", 0, 5042769117ull, 5042765577ull},
    {"kqrpkb", 0, 15660233592ull, 15660230819ull},
    {"kqrpkn", 0, 15660233592ull, 15660230819ull},
    {"kqrpkq", 0, 15660233592ull, 15660230819ull},
    {"kqrpkr", 0, 15660233592ull, 15660230819ull},
    {"kqrrkb", 0, 2547484182ull, 2547484064ull},
    {"kqrrkn", 0, 2547484182ull, 2547484064ull},
    {"kqrrkq", 0, 2547484182ull, 2547484064ull},
    {"kqrrkr", 0, 2547484182ull, 2547484064ull},
    {"krbbkb", 0, 2728283310ull, 2728283251ull},
    {"krbbkn", 0, 2728283310ull, 2728283251ull},
    {"krbbkq", 0, 2728283310ull, 2728283251ull},
    {"krbbkr", 0, 2728283310ull, 2728283251ull},
    {"krbkbn", 1, 5489198340ull, 5489194800ull},
    {"krbkrp", 0, 17652988800ull, 17652988800ull},
    {"krbkrp", 1, 16919868960ull, 16919868906ull},
    {"krbnkb", 0, 5356454240ull, 5356454122ull},
    {"krbnkn", 0, 5356454240ull, 5356454122ull},
    {"krbnkq", 0, 5356454240ull, 5356454122ull},
    {"krbnkr", 0, 5356454240ull, 5356454122ull},
    {"krnkbn", 1, 5489198340ull, 5489194800ull},
    {"krnkrp", 1, 16919868960ull, 16919868906ull},
    {"krnnkb", 0, 2540315741ull, 2540315682ull},
    {"krnnkn", 0, 2540315741ull, 2540315682ull},
    {"krnnkq", 0, 2540315741ull, 2540315682ull},
    {"krnnkr", 0, 2540315741ull, 2540315682ull},
    {"krpkbn", 0, 16919868960ull, 16919868960ull},
    {"krpkbn", 1, 17168388288ull, 17168385456ull},
    {"krpkpp", 0, 5231874888ull, 5231873656ull},
    {"krrkbn", 1, 2744599170ull, 2744597400ull},
    {"krrkpp", 0, 3428810928ull, 3428678952ull},
    {"krrkrp", 1, 8459934480ull, 8459934426ull},
    {"kpppkp", 0, 1196695344ull, 1196695343ull},
    {"knppkp", 0, 4796630714ull, 4796630713ull},
    {"kbppkp", 0, 4969303176ull, 4969303175ull},
    {"kbnpkp", 0, 12979462318ull, 12979462304ull},
    {"kbnnkp", 0, 8146120512ull, 8146120416ull},
    {"kbbnkp", 0, 8441899200ull, 8441899104ull},
    {"krppkp", 0, 4930000072ull, 4929998839ull},
    {"krnnkp", 0, 8079921408ull, 8079921360ull},
    {"krbnkp", 0, 17036640000ull, 17036639904ull},
    {"krbbkp", 0, 8677177920ull, 8677177872ull},
    {"krrpkp", 0, 6504900876ull, 6504899238ull},
    {"krrrkp", 0, 2749444992ull, 2749283520ull},
    {"kqppkp", 0, 4677702804ull, 4677701571ull},
    {"kqnnkp", 0, 7670559744ull, 7670559696ull},
    {"kqbnkp", 0, 16170070848ull, 16170070752ull},
    {"kqbbkp", 0, 8234170560ull, 8234170512ull},
    {"kqrpkp", 0, 12557227128ull, 12557225406ull},
    {"kqrnkp", 0, 16038467136ull, 16038464256ull},
    {"kqrbkp", 0, 16617173760ull, 16617170832ull},
    {"kqrrkp", 0, 8101429056ull, 8101097520ull},
    {"kqqpkp", 0, 5851889972ull, 5851888362ull},
    {"kqqrkp", 0, 7681217472ull, 7680886080ull},
    {"kqqqkp", 0, 2343456000ull, 2343300048ull},
    {"kpppkr", 1, 1827910464ull, 1827875872ull},
    {"kpppkq", 1, 1733266752ull, 1733232160ull},
};

// The rows show how the flag bits combine. Bit 2 stands alone on krnknn, whose counts differ and
// whose number is below 186, so it can mark neither symmetry nor a split and is the wide-entry
// bit. Bit 4 on kqqpkq, again with unequal counts, is the split bit, which leaves 1 for symmetric
// tables. So krnkbn with 6 is wide and split, and kqpkqp with 7 has all three.
const TellingRow telling_rows[] = {
    {"kpk", 1, 0, 81664ull, 84012ull},
    {"knkn", 8, 1, 1603202ull, 1603202ull},
    {"kppkp", 36, 0, 84219361ull, 89391280ull},
    {"krnkn", 72, 0, 92308740ull, 96192120ull},
    {"krnknn", 151, 2, 2723107830ull, 2602976160ull},
    {"kbnkbn", 180, 1, 5489194800ull, 5489194800ull},
    {"krnkbn", 186, 6, 5446215660ull, 5489194800ull},
    {"kppkpp", 201, 3, 1917741812ull, 1917741812ull},
    {"krbknp", 228, 6, 17652988800ull, 16455976740ull},
    {"kqpkqp", 245, 7, 12651597608ull, 12651597608ull},
    {"kqqpkq", 440, 4, 7297961576ull, 8514011520ull},
};

// Goes straight to the slot by number instead of looking the name up. This tests the order of the
// array itself, which the name-based tests further down would not notice in the same way.
TEST(TablebaseDescriptors, TellingRowsHaveTheirNumbersFlagsAndCounts) {
  for (const TellingRow& row : telling_rows) {
    SCOPED_TRACE(row.table);
    const TableDescriptor& d = table_descriptors[row.number];
    // Compares the characters. A plain EXPECT_EQ on two C strings would compare their addresses
    // and could fail for equal names.
    EXPECT_STREQ(d.table_name, row.table);
    EXPECT_EQ(d.table_id, row.number);
    EXPECT_EQ(d.table_flags, row.flags);
    EXPECT_EQ(d.entry_count[0], row.entry_count0);
    EXPECT_EQ(d.entry_count[1], row.entry_count1);
  }
  // Slot 0 holds the two bare kings, which is why real tables are numbered from 1 and a lookup
  // result of 0 can be treated as not found.
  EXPECT_STREQ(table_descriptors[0].table_name, "kk");
  EXPECT_EQ(table_descriptors[0].table_flags, kTableSymmetric);
  // There is no index function for this slot, so code that indexes a position must turn number 0
  // away first. The loops over all tables in this suite start at 1 for that reason.
  EXPECT_EQ(table_descriptors[0].index_fn[0], nullptr);
}

// Works in two passes. The first checks the listed sides and remembers them; the second goes
// through all tables and demands that every side not listed is stored in full. A side whose count
// becomes shorter than its space must therefore be added to part_side_sizes.
TEST(TablebaseDescriptors, ListedSpacesAndCountsAndNoOtherShortSides) {
  // The key needs the side as well as the name. For kbnkb only side 0 is listed, and with the name
  // alone its side 1 would be skipped in the second pass without having been checked.
  std::set<std::pair<std::string, int>> listed;
  for (const SideSize& s : part_side_sizes) {
    SCOPED_TRACE(std::string(s.table) + " side " + std::to_string(s.side));
    // Here the table is found through its name, so every row also exercises the material lookup.
    int t = TbTableNumber(s.table);
    // Ends the test at once, since going on with 0 would ask for the index space of the slot that
    // has no index function.
    ASSERT_NE(t, 0);
    // The space is worked out by the function and the count is read from the descriptor. Checking
    // both keeps an error in one from being hidden by the same error in the other.
    EXPECT_EQ(TableIndexSpace(t, s.side), s.space);
    EXPECT_EQ(table_descriptors[t].entry_count[s.side], s.entry_count);
    listed.insert({s.table, s.side});
  }
  // Covers both sides of all 440 tables, 880 in total, including families with few rows or none in
  // the list.
  for (int t = 1; t <= kTableCount; ++t)
    for (int side = 0; side < 2; ++side) {
      const TableDescriptor& d = table_descriptors[t];
      // Skipping loses nothing, even for rows whose two numbers are equal, because the first pass
      // has already compared both numbers exactly.
      if (listed.count({d.table_name, side})) continue;
      SCOPED_TRACE(std::string(d.table_name) + " side " + std::to_string(side));
      EXPECT_EQ(d.entry_count[side], TableIndexSpace(t, side));
    }
}

// Normal space and en passant region of the tables with pawns on both
// sides, from the products the tables' layouts are given by.
TEST(TablebaseDescriptors, EnPassantRegionsFollowTheNormalSpace) {
  // The index space of one side, cut into its two consecutive parts. For kpkp 3838208 + 25284 =
  // 3863492, which is the space given for it in part_side_sizes.
  struct Region {
    const char* table;
    int side;
    // Indexes of positions without an en passant capture. The rows for side 1 can be checked
    // against each other: kpkp has four men, so a knight has 60 squares left and 3838208 * 60 =
    // 230292480 for knpkp. One more, different piece has 59 left, which gives 13587256320 for
    // kbnpkp.
    u64 normal;
    // The extra indexes for en passant. Two more squares must be empty here, the ones the pawn has
    // just left and crossed, so the factors drop by two: 25284 * 58 = 1466472 for knpkp side 1,
    // then * 57 = 83588904 for kbnpkp. Two equal knights halve this to 41794452 for knnpkp.
    u64 region;
  } regions[] = {
      {"kpkp", 0, 3838208ull, 25284ull},
      {"kpkp", 1, 3838208ull, 25284ull},
      {"kppkp", 0, 83106866ull, 1112496ull},
      {"kppkp", 1, 88278784ull, 1112496ull},
      {"knpkp", 0, 218483307ull, 1438472ull},
      {"knpkp", 1, 230292480ull, 1466472ull},
      {"kbpkp", 0, 226405016ull, 1491000ull},
      {"kbpkp", 1, 230292480ull, 1466472ull},
      {"krpkp", 0, 224642328ull, 1479576ull},
      {"krpkp", 1, 230292480ull, 1466472ull},
      {"kqpkp", 0, 213078448ull, 1402968ull},
      {"kqpkp", 1, 230292480ull, 1466472ull},
      {"knpkpp", 0, 5025116061ull, 63292768ull},
      {"knpkpp", 1, 4903305094ull, 63412272ull},
      {"knpknp", 0, 12890515113ull, 81992904ull},
      {"kppkpp", 0, 1869904485ull, 47837328ull},
      {"kpppkp", 0, 1172776680ull, 23918664ull},
      {"kpppkp", 1, 1324181760ull, 23918664ull},
      {"knppkp", 0, 4733337946ull, 63292768ull},
      {"knppkp", 1, 5208448256ull, 63412272ull},
      {"knnpkp", 0, 6116368547ull, 40247564ull},
      {"knnpkp", 1, 6793628160ull, 41794452ull},
      {"kbppkp", 0, 4903699176ull, 65604000ull},
      {"kbppkp", 1, 5208448256ull, 63412272ull},
      {"kbnpkp", 0, 12894590342ull, 84871976ull},
      {"kbnpkp", 1, 13587256320ull, 83588904ull},
      {"kbbpkp", 0, 6566606880ull, 43231860ull},
      {"kbbpkp", 1, 6793628160ull, 41794452ull},
      {"krppkp", 0, 4864898728ull, 65101344ull},
      {"krppkp", 1, 5208448256ull, 63412272ull},
      {"krnpkp", 0, 12791222725ull, 84202104ull},
      {"krnpkp", 1, 13587256320ull, 83588904ull},
      {"krbpkp", 0, 13253593920ull, 87267600ull},
      {"krbpkp", 1, 13587256320ull, 83588904ull},
      {"krrpkp", 0, 6462344712ull, 42556164ull},
      {"krrpkp", 1, 6793628160ull, 41794452ull},
      {"kqppkp", 0, 4615972212ull, 61730592ull},
      {"kqppkp", 1, 5208448256ull, 63412272ull},
      {"kqnpkp", 0, 12139848033ull, 79888816ull},
      {"kqnpkp", 1, 13587256320ull, 83588904ull},
      {"kqbpkp", 0, 12576101704ull, 82780320ull},
      {"kqbpkp", 1, 13587256320ull, 83588904ull},
      {"kqrpkp", 0, 12475101336ull, 82125792ull},
      {"kqrpkp", 1, 13587256320ull, 83588904ull},
      {"kqqpkp", 0, 5813630408ull, 38259564ull},
      {"kqqpkp", 1, 6793628160ull, 41794452ull},
  };
  for (const Region& r : regions) {
    SCOPED_TRACE(std::string(r.table) + " side " + std::to_string(r.side));
    int t = TbTableNumber(r.table);
    // The normal part is also the offset at which the en passant indexes begin, so a wrong value
    // here would shift all of them.
    EXPECT_EQ(TableNormalSpace(t, r.side), r.normal);
    // The difference uses the index space and not the stored count. For kppkp side 0 the count is
    // one lower and would give 1112495 instead of 1112496. The numbers are unsigned, so a normal
    // part larger than the space would wrap to a huge value and fail.
    EXPECT_EQ(TableIndexSpace(t, r.side) - TableNormalSpace(t, r.side), r.region);
  }
}

// Table numbers are grouped by how many men each king has with it. Code may rely on these borders,
// so a table inserted in the middle would move every later family and break this test.
TEST(TablebaseDescriptors, NumberRangesHoldTheirFamilies) {
  struct Range {
    // The bounds are inclusive, and the two men counts leave the kings out.
    int first, last, first_men, second_men;
  } ranges[] = {{1, 5, 1, 0},       {6, 20, 1, 1},     {21, 35, 2, 0},  {36, 110, 2, 1},
                {111, 145, 3, 0},   {146, 265, 2, 2},  {266, 440, 3, 1}};
  // Collects the names over all ranges, so that a name used twice, even in two different families,
  // is noticed at the end.
  std::set<std::string> names;
  for (const Range& r : ranges)
    for (int t = r.first; t <= r.last; ++t) {
      std::string name = table_descriptors[t].table_name;
      SCOPED_TRACE(name);
      names.insert(name);
      // The search starts at 1 to pass over the first king. A knight is written n, so the next k
      // can only be the second king. In kbnpkp it is at position 4.
      size_t second_king = name.find('k', 1);
      // Without a second king the subtractions below would work on npos and report meaningless
      // counts, so the test stops here instead.
      ASSERT_NE(second_king, std::string::npos);
      // For kbnpkp this is 4 - 1 = 3 men with the first king, and the next line gives 6 - 4 - 1 =
      // 1 with the second.
      EXPECT_EQ(int(second_king) - 1, r.first_men);
      EXPECT_EQ(int(name.size() - second_king) - 1, r.second_men);
    }
  // The sizes follow from five kinds of men: 5 single men, 15 pairs and 35 triples. The families
  // then have 5, 15, 15, 75, 35, 120 and 175 tables, which add up to 440. A duplicate name would
  // make the set smaller.
  EXPECT_EQ(names.size(), 440u);
}

// Goes once over all tables to count each flag and find the largest number of parts, then compares
// the totals. Changing a flag on any table, even one not named in this suite, changes a total
// unless another change cancels it.
TEST(TablebaseDescriptors, FlagCountsAndSplitRule) {
  int symmetric = 0, wide = 0, split = 0, most_parts = 0;
  for (int t = 1; t <= kTableCount; ++t) {
    const TableDescriptor& d = table_descriptors[t];
    // The comparison with zero turns the masked bit into 0 or 1. Adding the masked value itself
    // would count a table several times for any flag above the lowest bit.
    symmetric += (d.table_flags & kTableSymmetric) != 0;
    wide += (d.table_flags & kTableWideEntries) != 0;
    if (d.table_flags & kTableSplit) {
      ++split;
      // This is only a lower bound. A number of 186 or more does not make a table split: kppkpp is
      // number 201 and has flags 3, without the split bit.
      EXPECT_GE(t, 186) << d.table_name;
    }
    // Holds in one direction only: a symmetric table must have equal counts, but equal counts are
    // not taken as proof of symmetry.
    if (d.table_flags & kTableSymmetric) {
      EXPECT_EQ(d.entry_count[0], d.entry_count[1]) << d.table_name;
    }
    // Both sides are asked, because the number of parts depends on the size of each side and not
    // on the table alone.
    for (int side = 0; side < 2; ++side) most_parts = std::max(most_parts, TablePartCount(t, side));
  }
  // Slot 0 also has the symmetric flag but is not in this total, since the loop begins at 1.
  EXPECT_EQ(symmetric, 19);
  EXPECT_EQ(wide, 64);
  EXPECT_EQ(split, 153);
  EXPECT_EQ(most_parts, 17);
  // The part counts agree with 2^30 entries to a part, rounded up: 17652988800 entries for krbknp
  // side 0 are 16.4 times that and need 17 parts. For krnkbn side 0, 5446215660 entries are 5.1
  // times that and need 6.
  EXPECT_EQ(TablePartCount(TbTableNumber("krbknp"), 0), 17);
  EXPECT_EQ(TablePartCount(TbTableNumber("krnkbn"), 0), 6);
  // With 2723107830 entries this side would fill more than two parts of that size, yet the answer
  // is 1 because the table has no split flag. The flag decides first, and the size matters only
  // after it.
  EXPECT_EQ(TablePartCount(TbTableNumber("krnknn"), 0), 1);
}

// Fixes the order of the ten counters that the material lookup works with. A change of order in
// the parser alone would send names to the wrong table.
TEST(TablebaseMaterial, ParsedNamesGiveTrieCounts) {
  MaterialCounts kqkq = ParseTableName("kqkq");
  // The first five counters belong to the side named first and the last five to the other. The
  // queen is the last of each five, so the two queens appear at 4 and 9. The kings are not
  // counted.
  const int expected[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kqkq.count[i], expected[i]);
  MaterialCounts kbnpkp = ParseTableName("kbnpkp");
  // The bishop, knight and pawn of the first side fill slots 0 to 2, and the other side's pawn is
  // at 5, the start of the second half. The order of the letters in the name is not the order of
  // the counters.
  const int expected2[10] = {1, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kbnpkp.count[i], expected2[i]);
}

}  // namespace
