// The main window with the controller window opened by "new wireless
// controller", the port on a pseudo-terminal with the TRU-100 stand-in.
#pragma once
#include <cstring>
#include "tests/common/GridInput.h"
#include "tests/devices/Tru100.h"
#include "tests/wireless/WirelessFixture.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitZuruvurad.h"

class RbzTest : public WirelessWindowTest {
protected:
    void SetUp() override
    {
        WirelessWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The stand-in writes each reply whole at once: a reply is taken after a short quiet.
        TExchangeLink::QuietMarginMs = 3;
        FillController();
    }
    void TearDown() override
    {
        WirelessWindowTest::TearDown();
        TExchangeLink::QuietMarginMs = 20;
    }
    // A controller with the identifier of new data (zeros) and devices of several types.
    void FillController()
    {
        dev.Memory[0] = 1;  // 24 s
        Device(1, 0x002710, 1, 0x01, "Salon");
        Device(2, 0x012345, 3, 0x00, "Drzwi");
        Device(3, 0x012345, 0, 0x00, "Drzwi 3");
        Device(9, 0x054321, 10, 0x04, "Syrena");
        Device(10, 0x054321, 0, 0x18, "Syrena 10");
        dev.Status[0][0] = 0x10;  // position 1 active
        dev.Levels[0][0] = 50;
        dev.Levels[1][0] = 40;
    }
    void Device(int p, std::uint32_t serial, std::uint8_t type, std::uint8_t cfg, const char *name)
    {
        std::uint8_t *r = dev.Memory.data() + 256 + 8 * (p - 1);
        r[0] = serial & 0xFF;
        r[1] = (serial >> 8) & 0xFF;
        r[2] = (serial >> 16) & 0xFF;
        dev.Memory[std::size_t(128 + p - 1)] = type;
        dev.Memory[std::size_t(64 + p - 1)] = cfg;
        dev.Memory[std::size_t(16 + p - 1)] = 20;
        const QByteArray n = QByteArray(name).leftJustified(16, ' ');
        std::memcpy(dev.Memory.data() + 648 + 16 * (p - 1), n.constData(), 16);
    }
    // New wireless controller: the window, the version reply and the automatic read.
    void OpenAndRead()
    {
        Form1->Zuruvurad1Click(nullptr);
        ASSERT_NE(FormRbz, nullptr);
        FormRbz->Session().EndPauseMs = 20;
        FormRbz->resize(1150, 760);
        ASSERT_TRUE(WaitRead()) << LogLines().mid(std::max(0, int(LogLines().size()) - 30)).join("\n").toStdString()
                                << "\nrequests " << dev.Requests.size();
    }
    bool WaitRead(int ms = 60000)
    {
        return WaitFor([] { return FormRbz && !FormRbz->ControllerVersion.isEmpty() && CommState == stop_ &&
                                   RbzReadBlockNo == RbzNoPass && RbzWriteBlockNo == RbzNoPass && DataReadDone; },
                       ms);
    }
    bool WaitIdle(int ms = 60000)
    {
        return WaitFor([] { return CommState == stop_ && RbzReadBlockNo == RbzNoPass && RbzWriteBlockNo == RbzNoPass; }, ms);
    }
    static void TypeInto(TStringGrid *g, int col, int row, const QString &text) { ui::TypeInCell(g, col, row, text); }
    static TColor CellFill(TStringGrid *g, int col, int row)
    {
        g->FocusCell(col == 1 ? 2 : 1, row);
        QApplication::processEvents();
        const QImage img = g->viewport()->grab().toImage();
        const TRect r = g->CellRect(col, row);
        return FromQColor(img.pixelColor(r.Right - 3, r.Top + 3));
    }

    TTru100 dev{pty};
};
