// Resource ids shared by the resource script and the window code. Plain
// macros: the resource compiler reads this file too.
#pragma once

#define ZORTH_IDI_LAUNCHER 1

// One portrait per character roster row, in roster order.
#define ZORTH_IDB_PORTRAIT_ARLEN 101
#define ZORTH_IDB_PORTRAIT_SELKA 102
#define ZORTH_IDB_PORTRAIT_GORRIM 103
