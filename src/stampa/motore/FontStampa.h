#pragma once
#include <QString>
#include <memory>

// The font holder of the print component: what a style or a named font is made of.
// Styles keep their own holder; StileFont hands out that live holder so that
// changes made through it reach the style.
struct FontStampa {
    QString Name = QStringLiteral("arial");
    double Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Strikethrough = false;
    bool Underline = false;
    bool Esiste = true; // false for the holder returned for an unknown style

    void CopiaDa(const FontStampa& f)
    {
        Name = f.Name;
        Size = f.Size;
        Bold = f.Bold;
        Italic = f.Italic;
        Strikethrough = f.Strikethrough;
        Underline = f.Underline;
    }
};

using FontStampaPtr = std::shared_ptr<FontStampa>;
