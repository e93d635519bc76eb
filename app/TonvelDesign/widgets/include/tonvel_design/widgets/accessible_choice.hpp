#pragma once
// A drop-down list read by what it chooses: assistive technologies hear its
// caption as its name ("FFT size", "Paper", "Snap") and the choice shown as
// its text ("4096", "US Letter", "1/4 beat"). Qt on Linux names a combo box
// by its current choice, so a listener would hear "4096" and never what it
// sets.
//
// The name is the list's accessible name, or else the text of the caption
// shown beside it. `shown_caption`, when given, becomes the list's buddy:
// assistive technologies read it as the list's label.
//
// The call may come after the list was given a name: an interface Qt made
// for it before is dropped, so that the next one is the choice's.

class QComboBox;
class QLabel;

namespace tonvel_design::widgets {

void present_as_choice(QComboBox& list, QLabel* shown_caption = nullptr);

}  // namespace tonvel_design::widgets
