#pragma once

class MainWindowController;

// What fills the People section under the heading, in the order the rules are tried: the ignored
// faces (or their empty text) in the "ignored" mode, an open person's faces while no search text is
// typed, else the people list, or what a search that left it empty found.
enum class PeoplePanePage
{
    ignoredFaces,
    noIgnoredFaces,
    personFaces,
    peopleList,
    noPeopleFound,
};

PeoplePanePage peoplePanePage(MainWindowController &window);
