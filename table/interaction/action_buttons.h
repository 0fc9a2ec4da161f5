// Where the turn's buttons stand: the play, hint and pass buttons in a row
// above the own hand, and the bid buttons in the same band. Every place that
// lines them up does it here; showing and enabling them stays with the
// callers. Positions are in the table's pixels, from 400 design pixels on.
#pragma once

namespace qv {

class Client;
class MainForm;

// The play, hint and pass buttons in their row. A turn with a play to beat:
// all three, each 1.3 play-button widths after the one before. A new lead
// (nothing to pass): play and hint alone, 0.5 and 2.1 pass-button widths
// after the row's start; the pass button is left where it stands.
void PlaceTurnButtons(Client& c, bool newLead);

// The bid row: the offered bid button btnJiaofen(offered) (0 call, 1 grab,
// 2 kick; any other value offers none) and the decline btnJiaofen(3), 0.5
// and 2.1 pass-button widths after the row's start.
void PlaceBidButtons(Client& c, int offered);

// After a lead the pass and hint buttons move left: the play button by half
// the pass button's width, the hint button by 0.8 of it.
void ShiftActionButtonsForLead(MainForm& t);

}  // namespace qv
