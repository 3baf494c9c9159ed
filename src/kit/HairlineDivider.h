#pragma once

class QFrame;
class QWidget;

// A horizontal hairline in the palette's mid colour, the rule between the parts of a pane or sheet.
QFrame *hairlineDivider(QWidget *parent);
