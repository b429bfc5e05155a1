/*
 * Holds the player's texts as one compile-time table of UTF-16 entries, each tagged with its
 * number and a language index, and checks at build time that the numbers ascend. The first lookup
 * converts every entry once into two cached forms: bytes in its language's ANSI code page, and
 * UTF-8 made from those bytes. Both are kept in a map keyed by number. The lookup functions return
 * views into that constant cache, so no text is copied and a view stays usable until static
 * destruction. LoadLocalizedString turns a base number into the current language's number, then
 * does the ANSI lookup.
 */
#include "core/package/string_table.h"

#include "core/base/code_page.h"
#include "core/package/language.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace showsaver {

namespace {

// The settings dialog's texts and the missing-engine messages in the eight languages, then the
// messages that exist in English only. Each message names where its engine is free to download.
constexpr std::array kEntries{
    // English
    StringTableEntry{8000, 1, u"Screen Saver Properties"},
    StringTableEntry{8001, 1, u"Web Site:"},
    StringTableEntry{8002, 1, u"&Mute Sound"},
    StringTableEntry{8003, 1, u"&Enable Multi-monitor Support"},
    StringTableEntry{8004, 1, u"Cancel"},
    StringTableEntry{8005, 1, u"OK"},
    StringTableEntry{8006, 1,
                     u"Unable to play a video, sound or music file. Windows Media Player version "
                     u"6.0 or more is required to execute the screen saver properly. Windows Media "
                     u"Player is free to download from Microsoft's web site "
                     u"(http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8007, 1,
                     u"Unable to play a QuickTime video file. Apple QuickTime version 4.0 or more "
                     u"is required to execute the screen saver properly. QuickTime is free to "
                     u"download from Apple's web site (http://www.apple.com/quicktime/)."},
    StringTableEntry{8008, 1,
                     u"Unable to play a RealMedia video file. RealPlayer version 6.0 or more is "
                     u"required to execute the screen saver properly. RealPlayer is free to "
                     u"download from RealNetworks' web site (http://www.real.com/)."},
    StringTableEntry{8009, 1,
                     u"Unable to play a Shockwave Flash animation file. Macromedia Flash Player is "
                     u"required to execute the screen saver properly. Flash Player is free to "
                     u"download from Macromedia's web site "
                     u"(http://www.macromedia.com/go/getflashplayer/)."},
    // French
    StringTableEntry{8100, 2, u"Propriétés de l'économiseur d'écran"},
    StringTableEntry{8101, 2, u"Site Web:"},
    StringTableEntry{8102, 2, u"&Muet"},
    StringTableEntry{8103, 2, u"&Activer la gestion multi-moniteurs"},
    StringTableEntry{8104, 2, u"Annuler"},
    StringTableEntry{8105, 2, u"OK"},
    StringTableEntry{8106, 2,
                     u"Impossible de lire un fichier vidéo, son ou musique. Windows Media Player "
                     u"version 6.0 ou supérieure est nécessaire au bon fonctionnement de "
                     u"l'économiseur d'écran. Windows Media Player est téléchargeable gratuitement "
                     u"sur le site Web de Microsoft "
                     u"(http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8107, 2,
                     u"Impossible de lire un fichier vidéo QuickTime. Apple QuickTime version 4.0 "
                     u"ou supérieure est nécessaire au bon fonctionnement de l'économiseur "
                     u"d'écran. QuickTime est téléchargeable gratuitement sur le site Web d'Apple "
                     u"(http://www.apple.com/quicktime/)."},
    StringTableEntry{8108, 2,
                     u"Impossible de lire un fichier vidéo RealMedia. RealPlayer version 6.0 ou "
                     u"supérieure est nécessaire au bon fonctionnement de l'économiseur d'écran. "
                     u"RealPlayer est téléchargeable gratuitement sur le site Web de RealNetworks "
                     u"(http://www.real.com/)."},
    StringTableEntry{8109, 2,
                     u"Impossible de lire un fichier d'animation Shockwave Flash. Macromedia Flash "
                     u"Player est nécessaire au bon fonctionnement de l'économiseur d'écran. Flash "
                     u"Player est téléchargeable gratuitement sur le site Web de Macromedia "
                     u"(http://www.macromedia.com/go/getflashplayer/)."},
    // German
    StringTableEntry{8200, 3, u"Bildschirmschoner Einstellungen"},
    StringTableEntry{8201, 3, u"Homepage"},
    StringTableEntry{8202, 3, u"&Kein Sound"},
    StringTableEntry{8203, 3, u"&Multi-Monitor Unterstützung"},
    StringTableEntry{8204, 3, u"Abbruch"},
    StringTableEntry{8205, 3, u"OK"},
    StringTableEntry{8206, 3,
                     u"Eine Video-, Sound- oder Musikdatei kann nicht abgespielt werden. Für den "
                     u"einwandfreien Betrieb des Bildschirmschoners ist Windows Media Player ab "
                     u"Version 6.0 erforderlich. Windows Media Player kann kostenlos von der "
                     u"Website von Microsoft heruntergeladen werden "
                     u"(http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8207, 3,
                     u"Eine QuickTime-Videodatei kann nicht abgespielt werden. Für den "
                     u"einwandfreien Betrieb des Bildschirmschoners ist Apple QuickTime ab Version "
                     u"4.0 erforderlich. QuickTime kann kostenlos von der Website von Apple "
                     u"heruntergeladen werden (http://www.apple.com/quicktime/)."},
    StringTableEntry{8208, 3,
                     u"Eine RealMedia-Videodatei kann nicht abgespielt werden. Für den "
                     u"einwandfreien Betrieb des Bildschirmschoners ist RealPlayer ab Version 6.0 "
                     u"erforderlich. RealPlayer kann kostenlos von der Website von RealNetworks "
                     u"heruntergeladen werden (http://www.real.com/)."},
    StringTableEntry{8209, 3,
                     u"Eine Shockwave-Flash-Animationsdatei kann nicht abgespielt werden. Für den "
                     u"einwandfreien Betrieb des Bildschirmschoners ist Macromedia Flash Player "
                     u"erforderlich. Flash Player kann kostenlos von der Website von Macromedia "
                     u"heruntergeladen werden (http://www.macromedia.com/go/getflashplayer/)."},
    // Spanish
    StringTableEntry{8300, 4, u"Propiedades del Protector de Pantalla"},
    StringTableEntry{8301, 4, u"Sitio Web:"},
    StringTableEntry{8302, 4, u"&Desactivar Sonido"},
    StringTableEntry{8303, 4, u"&Activar Soporte Monitores Múltiples"},
    StringTableEntry{8304, 4, u"Cancelar"},
    StringTableEntry{8305, 4, u"Aceptar"},
    StringTableEntry{8306, 4,
                     u"No se puede reproducir un archivo de vídeo, sonido o música. Se necesita "
                     u"Windows Media Player versión 6.0 o superior para que el protector de "
                     u"pantalla funcione correctamente. Windows Media Player se puede descargar "
                     u"gratuitamente del sitio web de Microsoft "
                     u"(http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8307, 4,
                     u"No se puede reproducir un archivo de vídeo QuickTime. Se necesita Apple "
                     u"QuickTime versión 4.0 o superior para que el protector de pantalla funcione "
                     u"correctamente. QuickTime se puede descargar gratuitamente del sitio web de "
                     u"Apple (http://www.apple.com/quicktime/)."},
    StringTableEntry{8308, 4,
                     u"No se puede reproducir un archivo de vídeo RealMedia. Se necesita "
                     u"RealPlayer versión 6.0 o superior para que el protector de pantalla "
                     u"funcione correctamente. RealPlayer se puede descargar gratuitamente del "
                     u"sitio web de RealNetworks (http://www.real.com/)."},
    StringTableEntry{8309, 4,
                     u"No se puede reproducir un archivo de animación Shockwave Flash. Se necesita "
                     u"Macromedia Flash Player para que el protector de pantalla funcione "
                     u"correctamente. Flash Player se puede descargar gratuitamente del sitio web "
                     u"de Macromedia (http://www.macromedia.com/go/getflashplayer/)."},
    // Italian
    StringTableEntry{8400, 5, u"Proprietà Screen Saver"},
    StringTableEntry{8401, 5, u"Sito web:"},
    StringTableEntry{8402, 5, u"&Disabilita Suono"},
    StringTableEntry{8403, 5, u"&Abilita il supporto Multi-monitor"},
    StringTableEntry{8404, 5, u"Annulla"},
    StringTableEntry{8405, 5, u"OK"},
    StringTableEntry{
        8406, 5,
        u"Impossibile riprodurre un file video, audio o musicale. Per il corretto "
        u"funzionamento dello screen saver è necessario Windows Media Player versione "
        u"6.0 o successiva. Windows Media Player può essere scaricato gratuitamente "
        u"dal sito web di Microsoft (http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8407, 5,
                     u"Impossibile riprodurre un file video QuickTime. Per il corretto "
                     u"funzionamento dello screen saver è necessario Apple QuickTime versione 4.0 "
                     u"o successiva. QuickTime può essere scaricato gratuitamente dal sito web di "
                     u"Apple (http://www.apple.com/quicktime/)."},
    StringTableEntry{8408, 5,
                     u"Impossibile riprodurre un file video RealMedia. Per il corretto "
                     u"funzionamento dello screen saver è necessario RealPlayer versione 6.0 o "
                     u"successiva. RealPlayer può essere scaricato gratuitamente dal sito web di "
                     u"RealNetworks (http://www.real.com/)."},
    StringTableEntry{8409, 5,
                     u"Impossibile riprodurre un file di animazione Shockwave Flash. Per il "
                     u"corretto funzionamento dello screen saver è necessario Macromedia Flash "
                     u"Player. Flash Player può essere scaricato gratuitamente dal sito web di "
                     u"Macromedia (http://www.macromedia.com/go/getflashplayer/)."},
    // Dutch
    StringTableEntry{8500, 6, u"Screen Saver Instellingen"},
    StringTableEntry{8501, 6, u"Web Site:"},
    StringTableEntry{8502, 6, u"&Geluid Dempen"},
    StringTableEntry{8503, 6, u"&Maak gebruik van Multi-monitor Ondersteuning"},
    StringTableEntry{8504, 6, u"Annuleer"},
    StringTableEntry{8505, 6, u"OK"},
    StringTableEntry{8506, 6,
                     u"Een video-, geluids- of muziekbestand kan niet worden afgespeeld. Windows "
                     u"Media Player versie 6.0 of hoger is nodig om de screen saver goed te laten "
                     u"werken. Windows Media Player is gratis te downloaden van de website van "
                     u"Microsoft (http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8507, 6,
                     u"Een QuickTime-videobestand kan niet worden afgespeeld. Apple QuickTime "
                     u"versie 4.0 of hoger is nodig om de screen saver goed te laten werken. "
                     u"QuickTime is gratis te downloaden van de website van Apple "
                     u"(http://www.apple.com/quicktime/)."},
    StringTableEntry{8508, 6,
                     u"Een RealMedia-videobestand kan niet worden afgespeeld. RealPlayer versie "
                     u"6.0 of hoger is nodig om de screen saver goed te laten werken. RealPlayer "
                     u"is gratis te downloaden van de website van RealNetworks "
                     u"(http://www.real.com/)."},
    StringTableEntry{8509, 6,
                     u"Een Shockwave Flash-animatiebestand kan niet worden afgespeeld. Macromedia "
                     u"Flash Player is nodig om de screen saver goed te laten werken. Flash Player "
                     u"is gratis te downloaden van de website van Macromedia "
                     u"(http://www.macromedia.com/go/getflashplayer/)."},
    // Portuguese
    StringTableEntry{8600, 7, u"Propriedades do Protetor de Tela"},
    StringTableEntry{8601, 7, u"Site da Web:"},
    StringTableEntry{8602, 7, u"&Sem Som"},
    StringTableEntry{8603, 7, u"&Habilitar Suporte à Múltiplos Monitores"},
    StringTableEntry{8604, 7, u"Cancelar"},
    StringTableEntry{8605, 7, u"OK"},
    StringTableEntry{8606, 7,
                     u"Não é possível reproduzir um arquivo de vídeo, som ou música. O Windows "
                     u"Media Player versão 6.0 ou superior é necessário para executar o protetor "
                     u"de tela corretamente. O Windows Media Player pode ser baixado gratuitamente "
                     u"do site da Microsoft (http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8607, 7,
                     u"Não é possível reproduzir um arquivo de vídeo QuickTime. O Apple QuickTime "
                     u"versão 4.0 ou superior é necessário para executar o protetor de tela "
                     u"corretamente. O QuickTime pode ser baixado gratuitamente do site da Apple "
                     u"(http://www.apple.com/quicktime/)."},
    StringTableEntry{8608, 7,
                     u"Não é possível reproduzir um arquivo de vídeo RealMedia. O RealPlayer "
                     u"versão 6.0 ou superior é necessário para executar o protetor de tela "
                     u"corretamente. O RealPlayer pode ser baixado gratuitamente do site da "
                     u"RealNetworks (http://www.real.com/)."},
    StringTableEntry{8609, 7,
                     u"Não é possível reproduzir um arquivo de animação Shockwave Flash. O "
                     u"Macromedia Flash Player é necessário para executar o protetor de tela "
                     u"corretamente. O Flash Player pode ser baixado gratuitamente do site da "
                     u"Macromedia (http://www.macromedia.com/go/getflashplayer/)."},
    // Russian
    StringTableEntry{8700, 8, u"Свойства экранной заставки"},
    StringTableEntry{8701, 8, u"Web-сайт:"},
    StringTableEntry{8702, 8, u"Без звука"},
    StringTableEntry{8703, 8, u"Мультимониторная поддержка"},
    StringTableEntry{8704, 8, u"Отмена"},
    StringTableEntry{8705, 8, u"OK"},
    StringTableEntry{8706, 8,
                     u"Невозможно воспроизвести видео-, звуковой или музыкальный файл. Для "
                     u"правильной работы экранной заставки требуется Windows Media Player версии "
                     u"6.0 или выше. Windows Media Player можно бесплатно загрузить с веб-сайта "
                     u"Microsoft (http://www.microsoft.com/windows/windowsmedia/)."},
    StringTableEntry{8707, 8,
                     u"Невозможно воспроизвести видеофайл QuickTime. Для правильной работы "
                     u"экранной заставки требуется Apple QuickTime версии 4.0 или выше. QuickTime "
                     u"можно бесплатно загрузить с веб-сайта Apple "
                     u"(http://www.apple.com/quicktime/)."},
    StringTableEntry{8708, 8,
                     u"Невозможно воспроизвести видеофайл RealMedia. Для правильной работы "
                     u"экранной заставки требуется RealPlayer версии 6.0 или выше. RealPlayer "
                     u"можно бесплатно загрузить с веб-сайта RealNetworks (http://www.real.com/)."},
    StringTableEntry{8709, 8,
                     u"Невозможно воспроизвести анимационный файл Shockwave Flash. Для правильной "
                     u"работы экранной заставки требуется Macromedia Flash Player. Flash Player "
                     u"можно бесплатно загрузить с веб-сайта Macromedia "
                     u"(http://www.macromedia.com/go/getflashplayer/)."},
    // English only
    StringTableEntry{9000, 1, u"Unable to load Screen Saver extended data. Aborting."},
    StringTableEntry{9001, 1, u"Unexpected file format."},
    StringTableEntry{9002, 1, u"Failed to open document."},
    StringTableEntry{9003, 1, u"Error while loading QVMMP.DLL. No MOD/S3M/XM support."},
    StringTableEntry{9004, 1, u"Unspecified error when trying to open Internet browser."},
};

// Adding an entry out of number order breaks the build, which keeps the span from
// StringTableEntries in order. Because the test uses a strict less-than, two entries with the same
// number still count as sorted, so this check does not catch a duplicate.
static_assert(std::is_sorted(kEntries.begin(), kEntries.end(),
                             [](const StringTableEntry& a, const StringTableEntry& b) {
                                 return a.id < b.id;
                             }),
              "the string table is kept in number order");

// Both views of every text, made once: the ANSI form the Windows player uses and UTF-8.
struct TableTexts {
    // Keyed by entry number. The pair holds the ANSI form first and the UTF-8 form second, and the
    // lookups below read them by those positions.
    std::map<int, std::pair<std::string, std::string>> byId;
};

// The cache is a function-local static, so it is built on the first call rather than at program
// start. The language guarantees it is built exactly once, even if the first calls come from
// several threads at the same time.
const TableTexts& Texts() {
    // An immediately invoked lambda lets the static stay const while still being filled by a loop.
    static const TableTexts texts = [] {
        TableTexts made;
        for (const StringTableEntry& entry : kEntries) {
            // The code page is chosen per entry from its language index, so a table mixing
            // languages 1 to 8 converts each text with its own page rather than one page for all.
            const CodePage codePage = CodePageForLanguage(entry.languageIndex);
            std::string ansi = WideToAnsi(entry.text, codePage);
            // The UTF-8 form is made from the ANSI bytes, not from the UTF-16 source. Both forms
            // therefore carry the same characters, and anything the ANSI conversion could not
            // represent is missing from the UTF-8 form too.
            std::string utf8 = AnsiToUtf8(ansi, codePage);
            // emplace does not replace an existing key, so if a number appeared twice, the first
            // entry in table order would be the one served. Moving the two strings into the map
            // avoids copying them.
            made.byId.emplace(entry.id, std::make_pair(std::move(ansi), std::move(utf8)));
        }
        return made;
    }();
    return texts;
}

} // namespace

// The span views the static constexpr array, and each entry's text views a string literal, so both
// remain valid for the whole program.
std::span<const StringTableEntry> StringTableEntries() {
    return kEntries;
}

// Returns the ANSI form by map lookup. For example, 8005 gives the English OK text, while a number
// the table lacks, such as 8010 or 9005, gives an empty view.
std::string_view LoadTableString(int id) {
    // Texts() returns the same static object on every call, so the end() compared on the next line
    // belongs to the same map as this find.
    const auto it = Texts().byId.find(id);
    // The view points into the cached string inside the map, so the caller gets the text without
    // any copy.
    return it == Texts().byId.end() ? std::string_view{} : std::string_view{it->second.first};
}

// Same lookup as LoadTableString, but it returns the second member of the pair, the UTF-8 form
// built from the ANSI bytes.
std::string_view LoadTableStringUtf8(int id) {
    const auto it = Texts().byId.find(id);
    return it == Texts().byId.end() ? std::string_view{} : std::string_view{it->second.second};
}

// The table puts each language's block at 8000 + 100 × (index − 1): index 1 at 8000, index 3 at
// 8200, index 8 at 8700. For language 3, the base 8004 therefore reads entry 8204. Any number the
// mapping yields that the table does not hold gives an empty view, and the result is always the
// ANSI form.
std::string_view LoadLocalizedString(int baseId) {
    return LoadTableString(LocalizedStringId(baseId));
}

} // namespace showsaver
