// SPDX-License-Identifier: MIT
// The session's side of the layer hooks (session.cpp only).
#pragma once

void RunLayersStartRun();
void RunLayersBeforeFlip();
void RunLayersAfterMessages();
