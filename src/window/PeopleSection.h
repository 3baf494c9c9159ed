#pragma once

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

    void showPeopleList() const;
    void goToPerson(const QString &id, bool showPending) const;
    // Sends "review" for the opened person's owner faces with the unticked ones, then clears them.
    void confirmGroup(const QString &personID) const;

    // The photos of the opened, named person's confirmed faces in the person's face order, one per
    // photo; empty when no such person is open.
    QList<Photo> slideshowPhotos() const;

private:
    ContentView &m_view;
    Store &m_store;
    const PhotosSection &m_photos;
};
