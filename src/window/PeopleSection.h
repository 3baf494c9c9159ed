#pragma once

#include "model/Face.h"
#include "model/Person.h"
#include "model/Photo.h"

#include <QList>
#include <QString>
#include <optional>

class ContentView;
class PhotosSection;
class Store;

// The members of the People section that the window's frame relies on: the opened person, the
// section's title and hint, going to the people list or to one person, confirming a group, and the
// photos of a person's slideshow. The people pane builds its views on these.
class PeopleSection
{
public:
    PeopleSection(ContentView &view, Store &store, const PhotosSection &photos);

    // The person of `selectedPerson` when the index also files faces under that id.
    std::optional<Person> person() const;
    QString peopleTitle() const;
    QString peopleInstructions() const;

    // The people of the list on show: unnamed groups in the "unnamed" mode, else named people with
    // faces (limited to the chosen people album in the "all" mode, to people with proposals in the
    // "suggestions" mode), narrowed by the search text.
    QList<Person> shownPeople() const;
    // The faces that count for a person, confirmed first; empty for an unknown id.
    QList<Face> faces(const QString &personID) const;
    qint64 pending(const QString &personID) const;
    // The face shown as the person's picture: its confirmed portrait face when listed, else the first.
    static std::optional<Face> portrait(const Person &person, const QList<Face> &faces);

    void showPeopleList() const;
    void goToPerson(const QString &id, bool showPending) const;
    // Opens a group from the people list without leaving its mode; the unnamed list remembers where.
    void openUnnamedPerson(const QString &id) const;
    // The face's photo with the face selected: inline in the ignored faces or when the Photos section
    // shows it, else in the viewer sheet.
    void openFace(const Face &face) const;
    // The face's photo in the inline viewer, no face selected.
    void openPersonPhoto(const Face &face) const;

    // The heading's confirm: enabled while the store is idle and the trimmed name is not blank.
    bool canConfirmGroup() const;
    // Sends "review" for the person's owner faces with the unticked ones (the name as typed); the
    // unticked faces are cleared once the store took the command.
    void confirmGroup(const QString &personID) const;
    // Sends "reject-group-pending" for the person's faces awaiting an answer and unticks none of them.
    void rejectPending(const QString &personID) const;

    // The photos of the opened, named person's confirmed faces in the person's face order, one per
    // photo; empty when no such person is open.
    QList<Photo> slideshowPhotos() const;

private:
    ContentView &m_view;
    Store &m_store;
    const PhotosSection &m_photos;
};
