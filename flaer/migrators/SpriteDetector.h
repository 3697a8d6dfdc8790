#pragma once

#include "flaer/context/Detector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Fla {
class CPicFrame;
class CSwfPage;
class CPicPage;
class CSymbol;
}

namespace RavuRiza {
class CSpriteLibItem;
}

namespace Tavro {

class CConversion;
class CFrameMigrator;
class CScriptTuning;

// A sprite's symbol: its scene as the symbol's timeline, and its init-clip script on
// a layer of its own.
class CSpriteMigrator {
public:
    explicit CSpriteMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    // Makes, pools and fills the symbol "Sprite <id>". `initText`, when given, is the
    // init-clip script decompiled already.
    Fla::CSymbol* Migrate(RavuRiza::CSpriteLibItem* sprite, const std::optional<std::string>& initText = std::nullopt);
    // The first frame of a new init-clip layer at the end of the page's layers, or of
    // its scripts folder when the options ask for one.
    static Fla::CPicFrame* CreateInitClipFrame(const CScriptTuning& options, Fla::CPicPage& page);

private:
    CConversion* m_Conversion;
};

// What one placement of a sprite (or the library pass over it) becomes: nothing for
// the parts of known components and the holders of ActionScript 2 classes; a compiled
// clip for a component whose package the store holds; otherwise the sprite's symbol,
// made once, and an instance that carries the placement's clip events as its script,
// or, when the placement passes parameters in a construct or initialize handler, as
// its parameters.
class CSpriteProcessor {
public:
    // `classes`: the sprites whose init-clip script went into the class table.
    CSpriteProcessor(CFrameMigrator& migrator, RavuRiza::CSpriteLibItem& sprite, std::set<std::uint32_t>& classes)
        : m_Migrator(migrator), m_Sprite(sprite), m_Classes(classes)
    {
    }

    void Process();

private:
    // A sprite exported as "__Packages." and a class path holds the class's code: the
    // class goes into the class table and the sprite needs no symbol. A script that
    // defines no class comes back in `text`, and the sprite keeps it.
    bool MigrateActionScript2(std::optional<std::string>& text);
    // A sprite that registers a component class the store has a package for becomes a
    // compiled-clip page of the document (made once) and is placed as one.
    bool MigrateKnownComponent();
    void PlaceKnownComponent(Fla::CSwfPage* page);
    void PlaceSprite(Fla::CSymbol* symbol);
    void PlaceSpriteComponent(Fla::CSymbol* symbol);
    void PlaceInstance(Fla::CSymbol* symbol, bool withParameters);

    CFrameMigrator& m_Migrator;
    RavuRiza::CSpriteLibItem& m_Sprite;
    std::set<std::uint32_t>& m_Classes;
};

class CSpriteDetector : public CDetector<CFrameMigrator> {
public:
    void operator()(CFrameMigrator& migrator) override;

    static std::unique_ptr<CDetector<CFrameMigrator>> Create();
    static bool m_bRegistered;

private:
    std::set<std::uint32_t> m_Classes;
};

} // namespace Tavro
