// The operation records whose fields are all 32-bit ints, in one table. Each row: the record
// name, the partner whose replay undoes it (itself for a self-inverse record), the code, the
// kind of each field (its letter picks the model counter added when numbers are shifted on
// reading; the string's length is the field count), how the inverse form reorders the fields,
// and how many fields releases below 2 stored (0: all of them).
//   Field letters: H half-edge, V vertex, E edge, L loop, F face, S shell, G group, Y layer,
//   s surface, c curve, p point, Q surface set, C curve sequence, - never shifted;
//   g, k, y: group, shell, layer, shifted only when positive (0 names no neighbour).
//   Inverse forms: 0 as they stand, 1 first two swapped, 2 ring move (3, 4, 1, 2, 5),
//   3 second negated.
#ifndef BR_OP_LIST_H
#define BR_OP_LIST_H

#define BR_OP_INT_LIST(X)                                          \
  X(NOP, NOP, 0x0000, "-", 0, 0)                                   \
  X(SETMAX, SETMAX, 0x0003, "--------------------------------", 0, 0) \
  X(MVFS, KVFS, 0x1100, "HSFLV", 0, 0)                             \
  X(KVFS, MVFS, 0x1200, "HSFLV", 0, 0)                             \
  X(MEV, KEV, 0x1101, "HHHEV", 0, 0)                               \
  X(KEV, MEV, 0x1201, "HHHEV", 0, 0)                               \
  X(MVE, KVE, 0x1102, "HHHEV", 0, 0)                               \
  X(KVE, MVE, 0x1202, "HHHEV", 0, 0)                               \
  X(SVME, JVKE, 0x1103, "HHHHEV", 0, 0)                            \
  X(JVKE, SVME, 0x1203, "HHHHEV", 0, 0)                            \
  X(MEF, KEF, 0x1104, "HHHHFLE", 0, 0)                             \
  X(KEF, MEF, 0x1204, "HHHHFLE", 0, 0)                             \
  X(KEMR, MEKR, 0x1105, "HHHHLE", 0, 0)                            \
  X(MEKR, KEMR, 0x1205, "HHHHLE", 0, 0)                            \
  X(KFMRH, MFKRH, 0x1106, "FLF", 0, 0)                             \
  X(MFKRH, KFMRH, 0x1206, "FLF", 0, 0)                             \
  X(RINGMV, RINGMV, 0x1007, "LFLF-", 2, 0)                         \
  X(XCHGHF, XCHGHF, 0x1008, "E", 0, 0)                             \
  X(FANMV, FANMV, 0x1009, "VVH", 1, 0)                             \
  X(CSF, USF, 0x2103, "ss-", 0, 0)                                 \
  X(USF, CSF, 0x2203, "ss-", 0, 0)                                 \
  X(CCV, UCV, 0x2104, "cc-", 0, 0)                                 \
  X(UCV, CCV, 0x2204, "cc-", 0, 0)                                 \
  X(CPT, UPT, 0x2105, "pp", 0, 0)                                  \
  X(UPT, CPT, 0x2205, "pp", 0, 0)                                  \
  X(TSF3, DSF3, 0x2108, "Fs", 0, 0)                                \
  X(DSF3, TSF3, 0x2208, "Fs", 0, 0)                                \
  X(TCV3, DCV3, 0x2109, "Ec", 0, 0)                                \
  X(DCV3, TCV3, 0x2209, "Ec", 0, 0)                                \
  X(TPT3, DPT3, 0x210B, "Vp", 0, 0)                                \
  X(DPT3, TPT3, 0x220B, "Vp", 0, 0)                                \
  X(MSS, KSS, 0x2110, "Q", 0, 0)                                   \
  X(KSS, MSS, 0x2210, "Q", 0, 0)                                   \
  X(MCS, KCS, 0x2111, "C", 0, 0)                                   \
  X(KCS, MCS, 0x2211, "C", 0, 0)                                   \
  X(TSS, DSS, 0x2112, "SQ", 0, 0)                                  \
  X(DSS, TSS, 0x2212, "SQ", 0, 0)                                  \
  X(TCS, DCS, 0x2113, "SC", 0, 0)                                  \
  X(DCS, TCS, 0x2213, "SC", 0, 0)                                  \
  X(TTYSS, DTYSS, 0x2114, "Q-", 0, 0)                              \
  X(DTYSS, TTYSS, 0x2214, "Q-", 0, 0)                              \
  X(TTYCS, DTYCS, 0x2115, "C-", 0, 0)                              \
  X(DTYCS, TTYCS, 0x2215, "C-", 0, 0)                              \
  X(NEGSHL, NEGSHL, 0x3004, "S", 0, 0)                             \
  X(SEPSHL, MRGSHL, 0x3106, "FSS", 0, 0)                           \
  X(MRGSHL, SEPSHL, 0x3206, "FSS", 0, 0)                           \
  X(CPYSHL, UNISHL, 0x3107, "SS", 0, 0)                            \
  X(UNISHL, CPYSHL, 0x3207, "SS", 0, 0)                            \
  X(MRKLYR, MRKLYR, 0x4010, "YY", 1, 0)                            \
  X(MRKGRP, MRKGRP, 0x4000, "GG", 1, 0)                            \
  X(MRKSHL, MRKSHL, 0x4001, "SS", 1, 0)                            \
  X(MRKFC, MRKFC, 0x4002, "FF-", 1, 0)                             \
  X(MRKED, MRKED, 0x4003, "EE-", 1, 0)                             \
  X(MRKVX, MRKVX, 0x4004, "VV-", 1, 0)                             \
  X(MRKLP, MRKLP, 0x4005, "LL", 1, 0)                              \
  X(MRKHFLP, MRKHFLP, 0x4006, "HH", 1, 0)                          \
  X(MRKHFVX, MRKHFVX, 0x4007, "HH", 1, 0)                          \
  X(MRKSS, MRKSS, 0x4008, "QQ", 1, 0)                              \
  X(MRKCS, MRKCS, 0x4009, "CC", 1, 0)                              \
  X(MRKSF, MRKSF, 0x400A, "ss", 1, 0)                              \
  X(MRKCV, MRKCV, 0x400B, "cc", 1, 0)                              \
  X(MRKPT, MRKPT, 0x400C, "pp", 1, 0)                              \
  X(MRKSD, MRKSD, 0x400D, "ss", 1, 0)                              \
  X(MRKCD, MRKCD, 0x400E, "cc", 1, 0)                              \
  X(MRKPD, MRKPD, 0x400F, "pp", 1, 0)                              \
  X(GENGRP, DELGRP, 0x5100, "G", 0, 0)                             \
  X(DELGRP, GENGRP, 0x5200, "G", 0, 0)                             \
  X(ADDGRP, RELGRP, 0x5101, "GGg", 0, 2)                           \
  X(RELGRP, ADDGRP, 0x5201, "GGg", 0, 2)                           \
  X(ADDSHL, RELSHL, 0x5102, "GSk", 0, 2)                           \
  X(RELSHL, ADDSHL, 0x5202, "GSk", 0, 2)                           \
  X(CHGGRP, CHGGRP, 0x5004, "G-", 3, 0)                            \
  X(GENLYR, DELLYR, 0x6100, "Y", 0, 0)                             \
  X(DELLYR, GENLYR, 0x6200, "Y", 0, 0)                             \
  X(ADDLYR, RELLYR, 0x6101, "YYy", 0, 0)                           \
  X(RELLYR, ADDLYR, 0x6201, "YYy", 0, 0)                           \
  X(ADDLGRP, RELLGRP, 0x6102, "YGg", 0, 2)                         \
  X(RELLGRP, ADDLGRP, 0x6202, "YGg", 0, 2)                         \
  X(ADDLSHL, RELLSHL, 0x6103, "YSk", 0, 2)                         \
  X(RELLSHL, ADDLSHL, 0x6203, "YSk", 0, 2)

// The records that carry more than ints: attribute values, geometry element copies, vectors,
// angles, factors and matrices. Each row: name, partner, code.
#define BR_OP_ATTR_LIST(X) X(SETAT, DELAT, 0x0101) X(DELAT, SETAT, 0x0201)
#define BR_OP_GEOM_LIST(X)                                                              \
  X(MSF, KSF, 0x2100, brSurface) X(KSF, MSF, 0x2200, brSurface) X(MCV, KCV, 0x2101, brCurve) \
  X(KCV, MCV, 0x2201, brCurve) X(MPT, KPT, 0x2102, brPoint) X(KPT, MPT, 0x2202, brPoint)

#endif
