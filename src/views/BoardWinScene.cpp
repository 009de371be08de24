// The board view's pass: textures and GL fonts kept current, the per-pass
// selection bookkeeping, the placeholder task while the board is drawn, and
// the queued labels drawn into the picture.
#include "views/BoardWin.h"

#include "views/BoardViewData.h"
#include "views/DummyDrawTask.h"
#include "views/GLFont.h"
#include "views/ViewHost.h"

#include "board/Board.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <GL/gl.h>

#include <algorithm>

// Runs one drawing pass of the board view and the label layer on top of it. drawScene refreshes
// the textures and fonts first, clears the selection found by the last pass when this one may not
// be interrupted, draws the board and reports a changed selection. The overlay texture is rebuilt
// only when the preview's serial changes, and is left alone while the maps are being written.
// drawLabelsInGL paints the queued labels into an image and lays it over the view as one textured
// quad. All of this makes GL calls, so the view's context must be current.
void BoardWin::updateOverlayTexture()
{
    // A render paints the overlay: the texture made from the last one stays.
    if (mapsBeingWritten(m_board))
        return;
    QImage image;
    int serial = 0;
    const bool built = m_board && BoardViewData::instance()->laserPreview(m_board, &image, &serial);
    if (!built) {
        freeTexture(overlayTexture);
        overlaySerial = 0;
        return;
    }
    // An equal serial is not enough: if there is no texture for it, loading is tried again.
    if (serial == overlaySerial && overlayTexture)
        return;
    freeTexture(overlayTexture);
    // QImage stores its top row first and GL takes the first row as the bottom, hence the vertical
    // flip.
    overlayTexture = image.isNull() ? nullptr : loadTextureMipmap(image.mirrored(false, true));
    overlaySerial = serial;
    // Sampled, not counted in full: the preview can be very large.
    const int s = std::max(1, image.width() / 256);
    // The step applies both ways: an image 2560 wide is read at every tenth pixel of every tenth
    // row. The counts are for the log line only.
    long painted = 0, opaque = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); y += s) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); x += s) {
            // Alpha is the top byte of the ARGB number, so anything above 0x00FFFFFF has some
            // alpha; the second test passes from alpha 251 up.
            if (row[x] > 0x00FFFFFFu)
                ++painted;
            if (row[x] > 0xFAFFFFFFu)
                ++opaque;
        }
    }
    qInfo("laser overlay texture rebuilt: %dx%d, tex %s, sampled painted %ld (fully opaque %ld)", image.width(),
          image.height(), overlayTexture ? "yes" : "NULL", painted, opaque);
}

bool BoardWin::drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted)
{
    ViewHost* h = ViewHost::instance();
    if (labelsWanted)
        *labelsWanted = labelsShown();
    updateOverlayTexture();
    if (textureDirty) {
        textureDirty = false;
        freeTexture(woodTexture);
        woodTexture = woodPixmap && !woodPixmap->isNull() ? loadTexture(*woodPixmap) : nullptr;
        if (woodTexture && h)
            h->updateActions();
    }
    // The fonts are made on the first pass and kept, with just these characters, which are enough
    // for numbers.
    const QString chars = QStringLiteral(" 0123456789.-");
    if (!labelFont)
        labelFont = new GLFont(this, QApplication::font(), Qt::green, Qt::transparent, chars);
    if (!valueFont)
        valueFont = new GLFont(this, QApplication::font(), Qt::yellow, Qt::transparent, chars);
    if (!blueFont)
        blueFont = new GLFont(this, QApplication::font(), Qt::blue, Qt::transparent, chars);

    // Kept before the reset, so that the end of the pass can tell whether the selection really
    // changed.
    Board* const oldBoard = selBoard;
    const int oldFace = selFaceIndex;
    // An interruptible pass may stop half way, so it does not start by clearing what an earlier
    // pass found.
    if (!interruptible) {
        selBoard = nullptr;
        selFaceIndex = -1;
        groupBox = GroupBox();
        advCons.clear();
    }
    if (m_board) {
        auto* task = new DummyDrawTask(nullptr, m_board);
        task->submit();
        if (h)
            h->trackTask(task);
        const bool done =
            drawBoard(m_board, 0, stepX, stepY, interruptible, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
        // The task is cancelled, untracked and removed before the result is looked at, so an
        // interrupted drawing does not leave it behind.
        task->cancel();
        if (h)
            h->untrackTask(task);
        task->remove();
        if (!done)
            return false;
    }
    if (selBoard != oldBoard || selFaceIndex != oldFace)
        emit faceSelected(selBoard, selFaceIndex);
    return true;
}

void BoardWin::drawLabelsInGL()
{
    if (m_labels.empty())
        return;
    const int w = viewWidth(), hgt = viewHeight();
    if (w <= 0 || hgt <= 0)
        return;
    QImage image(w, hgt, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must have finished before the image is
        // converted.
        QPainter painter(&image);
        for (const Label* label : m_labels) {
            // With labels switched off, those marked inGL are still drawn.
            if (!m_labelsWanted && !label->inGL)
                continue;
            painter.setFont(label->font);
            painter.setPen(label->color);
            // Label positions count up from the bottom edge, the painter's down from the top: in a
            // view 600 high, y 20 becomes 580.
            painter.drawText(label->x, hgt - label->y, label->text);
        }
    }
    // RGBA8888 has the byte order that the upload names, and the flip puts the bottom row first as
    // GL expects.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    endDraw();
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // There are no mipmaps, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, hgt, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The texture's colours replace the current drawing colour, which would otherwise tint the
    // labels.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    setTexturing(true);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel here, so the image lands on the view unscaled.
    glOrtho(0, w, 0, hgt, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(float(w), 0);
    glTexCoord2f(1, 1);
    glVertex2f(float(w), float(hgt));
    glTexCoord2f(0, 1);
    glVertex2f(0, float(hgt));
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    setTexturing(false);
    // The texture was bound directly and is about to be deleted, so the remembered binding no
    // longer holds.
    m_boundTexture = nullptr;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDeleteTextures(1, &id);
}
