// The frame end's side of the layer hooks (session.cpp only).
#pragma once

void RunLayersBeforeFlip();
void RunLayersAfterMessages();
