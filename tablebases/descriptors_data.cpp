// The table list: names in table-number order, the flag lists, and the
// table sides whose files end before the end of their index space.
#include "tablebases/descriptors_data.h"

// Records, as text and one array, what identifies the tables: their names in number order, three
// lists of names that flag tables, and the stored lengths of single table sides. A name gives the
// first side's men after its k and the second side's after the next k, from q down to p, an order
// that Components needs to find like men together. A name's place gives its number, so inserting
// or moving one renumbers those after it; the other lists refer to tables by name. Each literal
// ends in a space because the compiler joins adjacent literals with nothing between.
const char* const table_names_text =
    "kpk knk kbk krk kqk kpkp knkp knkn kbkp kbkn kbkb krkp krkn krkb krkr kqkp kqkn kqkb kqkr "
    "kqkq kppk knpk knnk kbpk kbnk kbbk krpk krnk krbk krrk kqpk kqnk kqbk kqrk kqqk kppkp "
    "kppkn kppkb kppkr kppkq knpkp knpkn knpkb knpkr knpkq knnkp knnkn knnkb knnkr knnkq kbpkp "
    "kbpkn kbpkb kbpkr kbpkq kbnkp kbnkn kbnkb kbnkr kbnkq kbbkp kbbkn kbbkb kbbkr kbbkq krpkp "
    "krpkn krpkb krpkr krpkq krnkp krnkn krnkb krnkr krnkq krbkp krbkn krbkb krbkr krbkq krrkp "
    "krrkn krrkb krrkr krrkq kqpkp kqpkn kqpkb kqpkr kqpkq kqnkp kqnkn kqnkb kqnkr kqnkq kqbkp "
    "kqbkn kqbkb kqbkr kqbkq kqrkp kqrkn kqrkb kqrkr kqrkq kqqkp kqqkn kqqkb kqqkr kqqkq kpppk "
    "knppk knnpk knnnk kbppk kbnpk kbnnk kbbpk kbbnk kbbbk krppk krnpk krnnk krbpk krbnk krbbk "
    "krrpk krrnk krrbk krrrk kqppk kqnpk kqnnk kqbpk kqbnk kqbbk kqrpk kqrnk kqrbk kqrrk kqqpk "
    "kqqnk kqqbk kqqrk kqqqk knnknn kbnknn kbbknn kbbkbn kbbkbb krnknn krnkbb krbknn krbkbb "
    "krrknn krrkbn krrkbb krrkrn krrkrb krrkrr kqnknn kqnkbb kqnkrr kqbknn kqbkbb kqbkrr "
    "kqrknn kqrkbb kqrkrr kqqknn kqqkbn kqqkbb kqqkrn kqqkrb kqqkrr kqqkqn kqqkqb kqqkqr "
    "kqqkqq kbnkbn krnkrn krbkrb kqnkqn kqbkqb kqrkqr krnkbn krbkbn krbkrn kqnkbn kqnkrn "
    "kqnkrb kqbkbn kqbkrn kqbkrb kqbkqn kqrkbn kqrkrn kqrkrb kqrkqn kqrkqb kppkpp knpkpp "
    "knpknp knnkpp knnknp kbpkpp kbpknp kbpknn kbpkbp kbnkpp kbnknp kbnkbp kbbkpp kbbknp "
    "kbbkbp krpkpp krpknp krpknn krpkbp krpkbn krpkbb krpkrp krnkpp krnknp krnkbp krnkrp "
    "krbkpp krbknp krbkbp krbkrp krrkpp krrknp krrkbp krrkrp kqpkpp kqpknp kqpknn kqpkbp "
    "kqpkbn kqpkbb kqpkrp kqpkrn kqpkrb kqpkrr kqpkqp kqnkpp kqnknp kqnkbp kqnkrp kqnkqp "
    "kqbkpp kqbknp kqbkbp kqbkrp kqbkqp kqrkpp kqrknp kqrkbp kqrkrp kqrkqp kqqkpp kqqknp "
    "kqqkbp kqqkrp kqqkqp knnnkn kbnnkn kbbnkn kbbbkn krnnkn krbbkn krrnkn krrbkn krrrkn "
    "kqnnkn kqbbkn kqrrkn kqqnkn kqqbkn kqqrkn kqqqkn knnnkb kbnnkb kbbnkb kbbbkb krnnkb "
    "krbbkb krrnkb krrbkb krrrkb kqnnkb kqbbkb kqrrkb kqqnkb kqqbkb kqqrkb kqqqkb knnnkr "
    "kbnnkr kbbnkr kbbbkr krnnkr krbbkr krrnkr krrbkr krrrkr kqnnkr kqbbkr kqrrkr kqqnkr "
    "kqqbkr kqqrkr kqqqkr knnnkq kbnnkq kbbnkq kbbbkq krnnkq krbbkq krrnkq krrbkq krrrkq "
    "kqnnkq kqbbkq kqrrkq kqqnkq kqqbkq kqqrkq kqqqkq krbnkn kqbnkn kqrnkn kqrbkn krbnkb "
    "kqbnkb kqrnkb kqrbkb krbnkr kqbnkr kqrnkr kqrbkr krbnkq kqbnkq kqrnkq kqrbkq kpppkp "
    "knppkp knnpkp knnnkp kbppkp kbnpkp kbnnkp kbbpkp kbbnkp kbbbkp krppkp krnpkp krnnkp "
    "krbpkp krbnkp krbbkp krrpkp krrnkp krrbkp krrrkp kqppkp kqnpkp kqnnkp kqbpkp kqbnkp "
    "kqbbkp kqrpkp kqrnkp kqrbkp kqrrkp kqqpkp kqqnkp kqqbkp kqqrkp kqqqkp kpppkn knppkn "
    "knnpkn kbppkn kbnpkn kbbpkn krppkn krnpkn krbpkn krrpkn kqppkn kqnpkn kqbpkn kqrpkn "
    "kqqpkn kpppkb knppkb knnpkb kbppkb kbnpkb kbbpkb krppkb krnpkb krbpkb krrpkb kqppkb "
    "kqnpkb kqbpkb kqrpkb kqqpkb kpppkr knppkr knnpkr kbppkr kbnpkr kbbpkr krppkr krnpkr "
    "krbpkr krrpkr kqppkr kqnpkr kqbpkr kqrpkr kqqpkr kpppkq knppkq knnpkq kbppkq kbnpkq "
    "kbbpkq krppkq krnpkq krbpkq krrpkq kqppkq kqnpkq kqbpkq kqrpkq kqqpkq ";

// Each name listed has the same men on both sides. BuildTableIndexShape takes such a flag as its
// symmetric argument and acts on it only for tables with pawns: for the five from kppkpp to
// kqpkqp, side 1 gets a copy of side 0's shape and is indexed with the two square lists exchanged
// and the colours inverted. The fourteen pawnless tables before them keep a shape of their own for
// each side. A name whose sides differ must not be flagged if it has pawns, because the exchanged
// lists would then be read through slots chosen for other men.
const char* const symmetric_tables_text =
    "knkn kbkb krkr kqkq knnknn kbbkbb krrkrr kqqkqq kbnkbn krnkrn krbkrb kqnkqn kqbkqb kqrkqr "
    "kppkpp knpknp kbpkbp krpkrp kqpkqp ";

// The names listed have six letters, so they are tables of six men with the kings counted. Five
// are pawnless, krnknn, krnkbb, krbknn, kqnkrr and krnkbn, and the rest have at least one pawn. A
// name carries no side, so the flag covers both sides of its table. Looking a name up needs its
// closing space as well: kqpkr is not listed, yet it is the beginning of the listed kqpkrb. Name
// and space together are enough, since a name begins with k and has exactly two of them, so it
// cannot match the tail of a longer one.
const char* const wide_entry_tables_text =
    "krnknn krnkbb krbknn kqnkrr krnkbn kppkpp knpkpp knnkpp knnknp kbpkpp kbpknp kbpknn "
    "kbnkpp kbnknp kbbknp krpkpp krpknp krpknn krpkbp krpkbn krpkbb krnkpp krnknp krnkbp "
    "krbkpp krbknp krrkpp krrknp kqpkpp kqpkrb kqpkrr kqpkqp kqnkpp kqnkqp kqbkqp kqrkqp "
    "kpppkp knppkp kbppkp kbnpkp kbbpkp krppkp krnpkp krbpkp krrpkp kqppkp kqnpkp kqbpkp "
    "kbppkr kbnpkr kbbpkr kpppkq knppkq kbppkq kbnpkq kbbpkq krppkq krnpkq krbpkq krrpkq "
    "kqppkq kqnpkq kqbpkq kqrpkq ";

// This flag is independent of the wide one: krnkbn and kqpkqp are in both lists, krnknn and kppkpp
// only in the wide one, kqnkrn only here. It cannot be derived from the stored length either:
// kbnkbn has 5489194800 entries on each side and is not listed, while knppkp is listed with
// 4796630713 on side 0. A pawn does not decide it, since krrkpp and krrrkp are absent, and seven
// pawnless tables are present, the first six and kqbnkq. The list therefore has to be kept by
// hand, name by name.
const char* const split_tables_text =
    "krnkbn krbkbn kqnkrn kqnkrb kqbkrn kqbkrb knpkpp knpknp knnknp kbpkpp kbpknp kbpknn "
    "kbpkbp kbnkpp kbnknp kbnkbp kbbknp kbbkbp krpkpp krpknp krpknn krpkbp krpkbn krpkbb "
    "krpkrp krnkpp krnknp krnkbp krnkrp krbkpp krbknp krbkbp krbkrp krrknp krrkbp krrkrp "
    "kqpkpp kqpknp kqpknn kqpkbp kqpkbn kqpkbb kqpkrp kqpkrn kqpkrb kqpkrr kqpkqp kqnkpp "
    "kqnknp kqnkbp kqnkrp kqnkqp kqbkpp kqbknp kqbkbp kqbkrp kqbkqp kqrkpp kqrknp kqrkbp "
    "kqrkrp kqrkqp kqqknp kqqkbp kqqkrp kqqkqp kqbnkq knppkp knnpkp kbppkp kbnpkp kbnnkp "
    "kbbpkp kbbnkp krppkp krnpkp krnnkp krbpkp krbnkp krbbkp krrpkp krrnkp krrbkp kqppkp "
    "kqnpkp kqnnkp kqbpkp kqbnkp kqbbkp kqrpkp kqrnkp kqrbkp kqrrkp kqqpkp kqqnkp kqqbkp "
    "kqqrkp knppkn knnpkn kbppkn kbnpkn kbbpkn krppkn krnpkn krbpkn krrpkn kqppkn kqnpkn "
    "kqbpkn kqrpkn kqqpkn knppkb knnpkb kbppkb kbnpkb kbbpkb krppkb krnpkb krbpkb krrpkb "
    "kqppkb kqnpkb kqbpkb kqrpkb kqqpkb knppkr knnpkr kbppkr kbnpkr kbbpkr krppkr krnpkr "
    "krbpkr krrpkr kqppkr kqnpkr kqbpkr kqrpkr kqqpkr knppkq knnpkq kbppkq kbnpkq kbbpkq "
    "krppkq krnpkq krbpkq krrpkq kqppkq kqnpkq kqbpkq kqrpkq kqqpkq ";

// Sides whose files stop after the last position the generator stored; the
// indices after it belong to illegal positions.
const ShortTableSide short_table_sides[] = {
    {"krk", 0, 27030ull},
    {"kqk", 0, 25629ull},
    {"krkp", 0, 5072736ull},
    {"kqkp", 0, 4810080ull},
    {"kbnk", 0, 1550620ull},
    {"krpk", 0, 4779530ull},
    {"krrk", 0, 777300ull},
    {"kqpk", 0, 4533490ull},
    {"kqrk", 0, 1500276ull},
    {"kqqk", 0, 698739ull},
    {"kppkp", 0, 84219361ull},
    {"kppkr", 1, 119209296ull},
    {"kppkq", 1, 113036880ull},
    {"kbnkp", 0, 290989584ull},
    {"kbnkn", 0, 93037200ull},
    {"kbnkb", 0, 93037200ull},
    {"kbnkr", 0, 93037200ull},
    {"kbnkq", 0, 93037200ull},
    {"krpkp", 0, 226121876ull},
    {"krrkp", 0, 145901232ull},
    {"kqpkp", 0, 214481388ull},
    {"kqrkp", 0, 281568240ull},
    {"kqrkn", 0, 90038460ull},
    {"kqrkb", 0, 90038460ull},
    {"kqrkr", 0, 90038460ull},
    {"kqrkq", 0, 90038460ull},
    {"kqqkp", 0, 131170128ull},
    {"kbnpk", 0, 274352939ull},
    {"kbnnk", 0, 43406294ull},
    {"kbbnk", 0, 44983618ull},
    {"krppk", 0, 105758666ull},
    {"krnnk", 0, 43056198ull},
    {"krbnk", 0, 90787358ull},
    {"krbbk", 0, 46242089ull},
    {"krrpk", 0, 137491197ull},
    {"krrrk", 0, 14644690ull},
    {"kqppk", 0, 100347220ull},
    {"kqnnk", 0, 40873646ull},
    {"kqbnk", 0, 86166717ull},
    {"kqbbk", 0, 43879679ull},
    {"kqrpk", 0, 265421907ull},
    {"kqrnk", 0, 85470603ull},
    {"kqrbk", 0, 88557959ull},
    {"kqrrk", 0, 43157690ull},
    {"kqqpk", 0, 123688859ull},
    {"kqqrk", 0, 40916820ull},
    {"kqqqk", 0, 12479974ull},
    {"kbnknn", 0, 2744597400ull},
    {"kbbkbn", 1, 2744597400ull},
    {"krrkbn", 1, 2744597400ull},
    {"kqqkbn", 1, 2744597400ull},
    {"kqrknn", 0, 2656134570ull},
    {"kqrkbb", 0, 2656134570ull},
    {"kqrkrr", 0, 2656134570ull},
    {"kqqkqr", 1, 2656134570ull},
    {"kbnkbn", 0, 5489194800ull},
    {"kbnkbn", 1, 5489194800ull},
    {"krnkbn", 1, 5489194800ull},
    {"krbkbn", 1, 5489194800ull},
    {"kqnkbn", 1, 5489194800ull},
    {"kqbkbn", 1, 5489194800ull},
    {"kqrkbn", 1, 5489194800ull},
    {"kqrkqr", 0, 5312269140ull},
    {"kqrkbn", 0, 5312269140ull},
    {"kqrkrn", 0, 5312269140ull},
    {"kqrkrb", 0, 5312269140ull},
    {"kqrkqn", 0, 5312269140ull},
    {"kqrkqb", 0, 5312269140ull},
    {"kqrkqr", 1, 5312269140ull},
    {"kppkpp", 0, 1917741812ull},
    {"kppkpp", 1, 1917741812ull},
    {"kbnkpp", 0, 6838255224ull},
    {"kbnknp", 0, 17168385456ull},
    {"kbnkbp", 0, 17168385456ull},
    {"krpkbn", 1, 17168385456ull},
    {"kqpkbn", 1, 17168385456ull},
    {"krpkpp", 0, 5231873656ull},
    {"krnkrp", 1, 16919868906ull},
    {"krbkrp", 1, 16919868906ull},
    {"kqnkrp", 1, 16919868906ull},
    {"kqbkrp", 1, 16919868906ull},
    {"kqrkrp", 1, 16919868906ull},
    {"krrkpp", 0, 3428678952ull},
    {"krrkrp", 1, 8459934426ull},
    {"kqqkrp", 1, 8459934426ull},
    {"kqpkpp", 0, 4962533664ull},
    {"kqnkqp", 1, 16048887306ull},
    {"kqbkqp", 1, 16048887306ull},
    {"kqrkqp", 1, 16048887306ull},
    {"kqrkpp", 0, 6616853640ull},
    {"kqrknp", 0, 16612871664ull},
    {"kqrkbp", 0, 16612871664ull},
    {"kqrkrp", 0, 16612871664ull},
    {"kqrkqp", 0, 16612871664ull},
    {"kqqkpp", 0, 3082498008ull},
    {"kqqkqp", 1, 8024443626ull},
    {"kbnnkn", 0, 2560971346ull},
    {"kbnnkb", 0, 2560971346ull},
    {"kbnnkr", 0, 2560971346ull},
    {"kbnnkq", 0, 2560971346ull},
    {"kbbnkn", 0, 2654033462ull},
    {"kbbnkb", 0, 2654033462ull},
    {"kbbnkr", 0, 2654033462ull},
    {"kbbnkq", 0, 2654033462ull},
    {"krnnkn", 0, 2540315682ull},
    {"krnnkb", 0, 2540315682ull},
    {"krnnkr", 0, 2540315682ull},
    {"krnnkq", 0, 2540315682ull},
    {"krbbkn", 0, 2728283251ull},
    {"krbbkb", 0, 2728283251ull},
    {"krbbkr", 0, 2728283251ull},
    {"krbbkq", 0, 2728283251ull},
    {"kqnnkn", 0, 2411545114ull},
    {"kqnnkb", 0, 2411545114ull},
    {"kqnnkr", 0, 2411545114ull},
    {"kqnnkq", 0, 2411545114ull},
    {"kqbbkn", 0, 2588901061ull},
    {"kqbbkb", 0, 2588901061ull},
    {"kqbbkr", 0, 2588901061ull},
    {"kqbbkq", 0, 2588901061ull},
    {"kqrrkn", 0, 2547484064ull},
    {"kqrrkb", 0, 2547484064ull},
    {"kqrrkr", 0, 2547484064ull},
    {"kqrrkq", 0, 2547484064ull},
    {"kqqrkn", 0, 2415271436ull},
    {"kqqrkb", 0, 2415271436ull},
    {"kqqrkr", 0, 2415271436ull},
    {"kqqrkq", 0, 2415271436ull},
    {"krbnkn", 0, 5356454122ull},
    {"krbnkb", 0, 5356454122ull},
    {"krbnkr", 0, 5356454122ull},
    {"krbnkq", 0, 5356454122ull},
    {"kqbnkn", 0, 5083836303ull},
    {"kqbnkb", 0, 5083836303ull},
    {"kqbnkr", 0, 5083836303ull},
    {"kqbnkq", 0, 5083836303ull},
    {"kqrnkn", 0, 5042765577ull},
    {"kqrnkb", 0, 5042765577ull},
    {"kqrnkr", 0, 5042765577ull},
    {"kqrnkq", 0, 5042765577ull},
    {"kqrbkn", 0, 5224919581ull},
    {"kqrbkb", 0, 5224919581ull},
    {"kqrbkr", 0, 5224919581ull},
    {"kqrbkq", 0, 5224919581ull},
    {"kbnpkn", 0, 16186823401ull},
    {"kbnpkb", 0, 16186823401ull},
    {"kbnpkr", 0, 16186823401ull},
    {"kbnpkq", 0, 16186823401ull},
    {"kqrpkn", 0, 15660230819ull},
    {"kqrpkb", 0, 15660230819ull},
    {"kqrpkr", 0, 15660230819ull},
    {"kqrpkq", 0, 15660230819ull},
    {"kpppkp", 0, 1196695343ull},
    {"knppkp", 0, 4796630713ull},
    {"kbppkp", 0, 4969303175ull},
    {"kbnpkp", 0, 12979462304ull},
    {"kbnnkp", 0, 8146120416ull},
    {"kbbnkp", 0, 8441899104ull},
    {"krppkp", 0, 4929998839ull},
    {"krnnkp", 0, 8079921360ull},
    {"krbnkp", 0, 17036639904ull},
    {"krbbkp", 0, 8677177872ull},
    {"krrpkp", 0, 6504899238ull},
    {"krrrkp", 0, 2749283520ull},
    {"kqppkp", 0, 4677701571ull},
    {"kqnnkp", 0, 7670559696ull},
    {"kqbnkp", 0, 16170070752ull},
    {"kqbbkp", 0, 8234170512ull},
    {"kqrpkp", 0, 12557225406ull},
    {"kqrnkp", 0, 16038464256ull},
    {"kqrbkp", 0, 16617170832ull},
    {"kqrrkp", 0, 8101097520ull},
    {"kqqpkp", 0, 5851888362ull},
    {"kqqrkp", 0, 7680886080ull},
    {"kqqqkp", 0, 2343300048ull},
    {"kpppkr", 1, 1827875872ull},
    {"kpppkq", 1, 1733232160ull},
};
// The count has to be taken here, where the initialiser fixes the array's size; the header
// declares the array without one, so sizeof would not compile elsewhere. The rows need 64-bit
// counts, the largest being 17168385456. They can be checked against the radices of BuildSide:
// kbnk has 1550620 entries on side 0, and kbnkn has 60 times as many, 93037200, because kings,
// bishop and knight leave 64 - 4 squares for the other knight. Two knights give C(60, 2) = 1770
// times as many, 2744597400 for kbnknn. A table may have a row for each side, as kppkpp does.
const int short_table_side_count = int(sizeof(short_table_sides) / sizeof(short_table_sides[0]));
