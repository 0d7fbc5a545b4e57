// Editor tests: a template data file as the open data.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "tests/common/GridInput.h"

// The template's image, reference and (with lcd) LCD keypad images as the open data of a panel of
// this type; the logged-in user has every right. A bare file name is read beside the test program.
inline void LoadEditorTemplate(const QString &name, int type, bool lcd)
{
    ResetSharedData();
    TDataFileRecord rec{};
    const QString path = QDir::isAbsolutePath(name) ? name : QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    ASSERT_TRUE(ReadDataFile(path, rec, DefaultFilePassword(), false)) << path.toStdString();
    ASSERT_TRUE(SelectPanelType(type));
    std::memcpy(PanelImage.data(), rec.data() + DfOfs::Image, 1024);
    std::memcpy(PanelImageRef.data(), rec.data() + DfOfs::ImageRef, 1024);
    if (lcd)
        for (int k = 0; k < 4; ++k) std::memcpy(LcdImages[k].data(), rec.data() + DfOfs::Lcd + 2048 * k, 2048);
    DataFileRecord = rec;
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
}
