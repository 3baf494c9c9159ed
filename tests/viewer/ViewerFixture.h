/*
 * Gives viewer tests a filled store whose photos point to files that can really be read. SetUp
 * puts the catalog into the store; open() then builds a model for one photo, gives it a viewport
 * and lets it appear, so that a test starts from a viewer in use. The functions from
 * inlineControls() stand in for the window around an inline viewer: they write to fields of the
 * fixture, where a test reads what the viewer asked for. They point to the fixture, so a viewer
 * holding them must not outlive it.
 */
#pragma once

#include "store/Images.h"
#include "support/CatalogFixtures.h"
#include "support/StoreFixture.h"
#include "support/TestImages.h"
#include "viewer/PhotoPreviewModel.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// A real store holding three photos of one online folder (the first with three faces), written as
// real JPEG files with their thumbnails, and a picture cache of the test's own.
class ViewerFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        // Goes first, since the store filled on the next line belongs to the base.
        StoreFixture::SetUp();
        store().setData(catalog());
    }

    QString file(const QString &name) const { return m_files.filePath(name); }

    // Writes a photo-like JPEG of the given size; answers its path.
    QString writePhoto(const QString &name, int width, int height)
    {
        const QString path = file(name);
        TestImages::writeFile(path, TestImages::jpeg(TestImages::photoLikePicture(width, height, 1)));
        return path;
    }

    // The size in the catalog is not the size on disk: the file is 64 by 48 and its thumbnail 32
    // by 24, whatever width and height say. The two file sizes let a test tell which one was
    // loaded.
    Photo photo(const char *id, const char *rel, int width = 1200, int height = 800)
    {
        Photo p = fixture::photo(id, rel, "2021-06-01");
        p.width = width;
        p.height = height;
        p.path = writePhoto(fixture::text(id) + QStringLiteral(".jpg"), 64, 48);
        p.thumb = writePhoto(fixture::text(id) + QStringLiteral("-thumb.jpg"), 32, 24);
        return p;
    }

    // SetUp calls this after construction, so a derived fixture can override it to supply another
    // catalog.
    virtual Catalog catalog()
    {
        using namespace fixture;
        Catalog catalog = Catalog::empty();
        catalog.roots = {Root{.id = text("r1"), .path = m_files.path(), .online = true}};
        catalog.photos = {photo("p1", "a/one.jpg"), photo("p2", "two.jpg"), photo("p3", "three.jpg")};
        catalog.people = {person("h1", "Анна"), person("h2", "Борис"), person("h3", "")};
        Face left = face("f1", "p1", "h1", 1);
        // Boxes are x, y, width and height as fractions of the photo: this one begins a tenth in
        // from the left and is a fifth of the photo wide.
        left.box = {0.1, 0.1, 0.2, 0.3};
        // Nobody is assigned yet; "h2" is the name proposed for this face, waiting for an answer.
        Face middle = face("f2", "p1", "", 0, 0, "h2");
        middle.box = {0.4, 0.4, 0.2, 0.3};
        Face right = face("f3", "p1", "h3", 0);
        right.box = {0.75, 0.1, 0.2, 0.3};
        // Excluded from recognition: the naming form offers to bring this face back.
        Face hidden = face("f4", "p1", "", 0, 1);
        hidden.box = {0.4, 0.05, 0.1, 0.1};
        catalog.faces = {left, middle, right, hidden};
        return catalog;
    }

    QList<Photo> photos() { return store().data().photos; }

    std::unique_ptr<PhotoPreviewModel> open(const char *id, PhotoPreviewInputs inputs = {})
    {
        // The lookup is dereferenced unchecked, so the id has to be one of the catalog's.
        inputs.originalPhoto = *store().index().photos.find(fixture::text(id));
        // Without a list of its own a test steps through the catalog's photos in their order.
        if (inputs.navigationPhotos.isEmpty())
            inputs.navigationPhotos = photos();
        auto model = std::make_unique<PhotoPreviewModel>(store(), images, std::move(inputs));
        model->zoomInput().setViewportSize({1200, 800});
        model->appear();
        return model;
    }

    PhotoPreviewInline inlineControls()
    {
        PhotoPreviewInline controls;
        // Both functions work on the same field, so a test can switch drawing on by setting it
        // directly and can see there when the viewer switches it off.
        controls.drawingFace = [this] { return drawing; };
        controls.setDrawingFace = [this](bool on) { drawing = on; };
        controls.close = [this] { ++closed; };
        controls.showPhoto = [this](const Photo &photo) { shown.append(photo.id); };
        controls.play = [this](const Photo &photo) { played.append(photo.id); };
        return controls;
    }

    Images images{Images::costLimit, 2};
    bool drawing = false;
    int closed = 0;
    QStringList shown;
    QStringList played;

private:
    // The folder is deleted along with the fixture, so paths from file() hold only during the
    // test.
    QTemporaryDir m_files;
};
