// Resource ids shared by the resource script and the window code. Plain
// macros: the resource compiler reads this file too.
#pragma once

#define ZORTH_IDI_LAUNCHER 1

// Every portrait is drawn at these scales, in percent of its size at 96 DPI;
// its drawing at the k-th scale is the resource of its id + k.
#define ZORTH_PORTRAIT_PERCENTS 100, 125, 150, 200

// One portrait per character roster row (the window's table puts them in
// roster order), ids ten apart. make_pictures.py draws the portrait of each
// name here and writes the resource script's lines for them.
#define ZORTH_IDB_PORTRAIT_ARLEN 110
#define ZORTH_IDB_PORTRAIT_SELKA 120
#define ZORTH_IDB_PORTRAIT_GORRIM 130
