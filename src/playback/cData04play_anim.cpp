// The rower-and-boat figure of the player's panels and the acceleration of
// the rower's mass. Placeholders until the figure is built: no figure is
// filled or drawn, and the acceleration reads 0.
#include "playback/cData04play.h"

void cData04play::FillAnimArr() {}

void cData04play::CreateBoatPosArr() {}

void cData04play::CalcAnim(double Frac) { (void)Frac; }

double cData04play::Arower() { return 0; }

void cData04play::DrawAnim(uint32_t color) { (void)color; }
