#pragma once

class QWidget;

// A part a choice has just shown (the editor under "Добавить", the fields under "Задать") may open
// below the edge of the scroll area that holds it, where what the user types goes unseen: once laid
// out, it is scrolled into view, its top first where it is taller than the view.
void revealInScrollArea(QWidget &shown);
