/*
 * Builds the encyclopaedia and credits text, the pictures and the two videos of the front end's
 * extra pages, and puts them in a disc folder. Texts live in constant tables keyed by string id;
 * PediaStrings and CreditStrings spread them into one array per language, and PageFile packs one
 * page per language into a resource file. Gradient and Slate make the pictures and videos from a
 * few colours, so no art has to be supplied. Write runs through them all, and a single bool passed
 * through WriteDisc remembers whether anything failed.
 */
#include "tools/lib/FrontEndExtrasWriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <system_error>

#include "engine/core/Tavik_GetHashID.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/TextFileWriter.h"
#include "tools/lib/VideoFileWriter.h"

namespace tools {
namespace {

// The console's language numbers of the disc's three languages.
constexpr int32_t kLanguageFrench = 1;
constexpr int32_t kLanguageSpanish = 4;
constexpr int32_t kLanguageAmerican = 6;
using Colour = std::array<uint8_t, 4>;

// A text in the disc's three languages.
struct Translated {
    const char16_t* american;
    const char16_t* french;
    const char16_t* spanish;
    // Any number other than 1 and 4 gives the American text, so an unknown language still gets a
    // string rather than a null pointer.
    const char16_t* In(int32_t language) const {
        return language == kLanguageFrench ? french : language == kLanguageSpanish ? spanish : american;
    }
};

// Entry titles and texts by string id: (title id, title, text). Texts sit at the title's id + 1.
struct PediaEntryText {
    // The body text goes to the next id up, so two entries must not have neighbouring title ids: a
    // title at 5 takes 5 and 6, and 7 is the next one free.
    uint32_t title;
    Translated name;
    Translated text;
};

// The order of the rows has no effect on the result, since each one is placed by its id. The
// highest title is 105, whose text lands on 106, so kNumPediaStrings must be at least 107.
// Accented letters are written as escapes, which keeps the text independent of the encoding the
// source is read in.
constexpr PediaEntryText kEntries[] = {
    {5,
     {u"The campaign",
      u"La campagne",
      u"La campa\u00F1a"},
     {u"Three years after the first landings the coast is still contested. Supply convoys cross the strait by "
      u"night, and every beach between the river mouth and the cliffs has changed hands at least once. The "
      u"army's answer is the bio-chip: a companion that rides in a soldier's pack, reads the battlefield and "
      u"lends him abilities no trooper could carry on his own. Few soldiers take to the chips. Those who do are "
      u"sent where the fighting is thickest.\n\nThe campaign's pages open as the story moves on and as salvage "
      u"is gathered: look out for new marks in the lists.",
      u"Trois ans apr\u00E8s les premiers d\u00E9barquements, la c\u00F4te est toujours disput\u00E9e. Les "
      u"convois de ravitaillement traversent le d\u00E9troit de nuit, et chaque plage entre l'embouchure du "
      u"fleuve et les falaises a chang\u00E9 de mains au moins une fois. La r\u00E9ponse de l'arm\u00E9e est la "
      u"bio-puce : un compagnon log\u00E9 dans le paquetage du soldat, qui lit le champ de bataille et lui "
      u"pr\u00EAte des capacit\u00E9s qu'aucun soldat ne pourrait porter seul. Peu de soldats s'habituent aux "
      u"puces. Ceux qui y parviennent sont envoy\u00E9s l\u00E0 o\u00F9 les combats sont les plus durs.\n\nLes "
      u"pages de la campagne s'ouvrent \u00E0 mesure que l'histoire avance et que vous ramassez de la "
      u"r\u00E9cup\u00E9ration : guettez les nouvelles marques dans les listes.",
      u"Tres a\u00F1os despu\u00E9s de los primeros desembarcos, la costa sigue en disputa. Los convoyes de "
      u"suministros cruzan el estrecho de noche, y cada playa entre la desembocadura del r\u00EDo y los "
      u"acantilados ha cambiado de manos al menos una vez. La respuesta del ej\u00E9rcito es el biochip: un "
      u"compa\u00F1ero que viaja en la mochila del soldado, lee el campo de batalla y le presta habilidades que "
      u"ning\u00FAn soldado podr\u00EDa llevar por s\u00ED solo. Pocos soldados se adaptan a los chips. Los que "
      u"lo logran son enviados adonde la lucha es m\u00E1s dura.\n\nLas p\u00E1ginas de la campa\u00F1a se "
      u"abren a medida que avanza la historia y se recoge chatarra: busca las nuevas marcas en las listas."}},
    {9,
     {u"Marsh life",
      u"La vie des marais",
      u"Vida en la ci\u00E9naga"},
     {u"The marshes behind the dunes hide more than reeds. Patrols report large shapes moving at dusk; no one "
      u"has yet come close enough to be sure what they are.",
      u"Les marais derri\u00E8re les dunes cachent plus que des roseaux. Les patrouilles signalent de grandes "
      u"formes qui bougent au cr\u00E9puscule ; personne ne s'est encore approch\u00E9 assez pour savoir ce "
      u"qu'elles sont.",
      u"Las ci\u00E9nagas tras las dunas esconden algo m\u00E1s que juncos. Las patrullas informan de grandes "
      u"figuras que se mueven al anochecer; nadie se ha acercado lo bastante para saber qu\u00E9 son."}},
    {7,
     {u"Shore birds",
      u"Oiseaux du rivage",
      u"Aves costeras"},
     {u"Gulls and waders still nest among the wrecks on the beach. They are the first to scatter when a patrol "
      u"comes near, and a careful soldier watches them.",
      u"Mouettes et \u00E9chassiers nichent encore parmi les \u00E9paves de la plage. Ils sont les premiers "
      u"\u00E0 s'envoler quand une patrouille approche, et un soldat prudent les surveille.",
      u"Gaviotas y lim\u00EDcolas a\u00FAn anidan entre los restos de la playa. Son los primeros en huir cuando "
      u"se acerca una patrulla, y un soldado prudente los vigila."}},
    {15,
     {u"The commander",
      u"Le commandant",
      u"El comandante"},
     {u"A career officer who has fought on this coast since the first landings.",
      u"Un officier de carri\u00E8re qui se bat sur cette c\u00F4te depuis les premiers d\u00E9barquements.",
      u"Un oficial de carrera que lucha en esta costa desde los primeros desembarcos."}},
    {57,
     {u"The quartermaster",
      u"L'intendant",
      u"El intendente"},
     {u"Keeps the forward depots supplied, whatever it takes.",
      u"Ravitaille les d\u00E9p\u00F4ts avanc\u00E9s, co\u00FBte que co\u00FBte.",
      u"Abastece los dep\u00F3sitos de vanguardia, cueste lo que cueste."}},
    {96,
     {u"The engineer",
      u"L'ing\u00E9nieur",
      u"El ingeniero"},
     {u"Builds bridges by night and blows them by day.",
      u"Construit des ponts la nuit et les fait sauter le jour.",
      u"Construye puentes de noche y los vuela de d\u00EDa."}},
    {59,
     {u"The pilot",
      u"Le pilote",
      u"El piloto"},
     {u"Flies the supply runs nobody else will take.",
      u"Assure les vols de ravitaillement dont personne d'autre ne veut.",
      u"Hace los vuelos de suministro que nadie m\u00E1s acepta."}},
    {69,
     {u"The technician",
      u"Le technicien",
      u"El t\u00E9cnico"},
     {u"Looks after the bio-chips and the men who carry them.",
      u"Veille sur les bio-puces et sur les hommes qui les portent.",
      u"Cuida de los biochips y de los hombres que los llevan."}},
    {17,
     {u"The enemy general",
      u"Le g\u00E9n\u00E9ral ennemi",
      u"El general enemigo"},
     {u"Commands the garrison on the cliffs.",
      u"Commande la garnison des falaises.",
      u"Manda la guarnici\u00F3n de los acantilados."}},
    {90,
     {u"Hatchlings",
      u"Les petits",
      u"Las cr\u00EDas"},
     {u"Young marsh creatures, harmless until their parents arrive.",
      u"Jeunes cr\u00E9atures des marais, inoffensives jusqu'\u00E0 l'arriv\u00E9e de leurs parents.",
      u"J\u00F3venes criaturas de la ci\u00E9naga, inofensivas hasta que llegan sus padres."}},
    {13,
     {u"The old fort",
      u"Le vieux fort",
      u"El viejo fuerte"},
     {u"A ruin on the headland that both sides want.",
      u"Une ruine sur le promontoire que les deux camps convoitent.",
      u"Una ruina en el cabo que ambos bandos quieren."}},
    {11,
     {u"The river mouth",
      u"L'embouchure",
      u"La desembocadura"},
     {u"Where the first landings came ashore.",
      u"L\u00E0 o\u00F9 les premiers d\u00E9barquements ont touch\u00E9 terre.",
      u"Donde tocaron tierra los primeros desembarcos."}},
    {21,
     {u"The cliff road",
      u"La route des falaises",
      u"El camino del acantilado"},
     {u"The only way up to the plateau.",
      u"Le seul chemin qui monte au plateau.",
      u"El \u00FAnico camino que sube a la meseta."}},
    {19,
     {u"The southern bay",
      u"La baie du sud",
      u"La bah\u00EDa del sur"},
     {u"Sheltered water and a deep harbour.",
      u"Des eaux abrit\u00E9es et un port profond.",
      u"Aguas resguardadas y un puerto profundo."}},
    {29,
     {u"Armoured walker",
      u"Marcheur blind\u00E9",
      u"Caminante blindado"},
     {u"A walking gun platform with turrets on both flanks.",
      u"Une plate-forme de tir sur pattes, avec des tourelles sur les deux flancs.",
      u"Una plataforma de tiro con patas y torretas en ambos flancos."}},
    {25,
     {u"Night raider",
      u"Pillard de nuit",
      u"Asaltante nocturno"},
     {u"A fast attack craft that strikes from the dark.",
      u"Un engin d'attaque rapide qui frappe dans l'obscurit\u00E9.",
      u"Una nave de ataque r\u00E1pida que golpea desde la oscuridad."}},
    {51,
     {u"Drill tower",
      u"Tour foreuse",
      u"Torre perforadora"},
     {u"Bores through rock to open tunnels behind the lines.",
      u"Perce la roche pour ouvrir des tunnels derri\u00E8re les lignes.",
      u"Perfora la roca para abrir t\u00FAneles tras las l\u00EDneas."}},
    {39,
     {u"Drone carrier",
      u"Porte-drones",
      u"Portadrones"},
     {u"Launches teams of flying drones.",
      u"Lance des escadrilles de drones volants.",
      u"Lanza escuadrillas de drones voladores."}},
    {27,
     {u"Drill probe",
      u"Sonde foreuse",
      u"Sonda perforadora"},
     {u"A burrowing machine with a gun at its head.",
      u"Une machine fouisseuse arm\u00E9e d'un canon \u00E0 l'avant.",
      u"Una m\u00E1quina excavadora con un ca\u00F1\u00F3n en la cabeza."}},
    {23,
     {u"Drop pod",
      u"Capsule de largage",
      u"C\u00E1psula de descenso"},
     {u"Brings soldiers down from orbit, one at a time.",
      u"D\u00E9pose les soldats depuis l'orbite, un par un.",
      u"Baja a los soldados desde la \u00F3rbita, de uno en uno."}},
    {31,
     {u"Heavy cannon",
      u"Canon lourd",
      u"Ca\u00F1\u00F3n pesado"},
     {u"A fortress gun that fires bursting bolts.",
      u"Une pi\u00E8ce de forteresse qui tire des projectiles explosifs.",
      u"Un ca\u00F1\u00F3n de fortaleza que dispara proyectiles explosivos."}},
    {45,
     {u"Armoured train",
      u"Train blind\u00E9",
      u"Tren blindado"},
     {u"Runs the coastal line with guns on every car.",
      u"Parcourt la ligne c\u00F4ti\u00E8re, des canons sur chaque wagon.",
      u"Recorre la l\u00EDnea costera con ca\u00F1ones en cada vag\u00F3n."}},
    {41,
     {u"Landing craft",
      u"Barge de d\u00E9barquement",
      u"Lancha de desembarco"},
     {u"Carries a squad and its supplies up the beach.",
      u"Am\u00E8ne une escouade et son mat\u00E9riel jusque sur la plage.",
      u"Lleva un pelot\u00F3n y sus suministros hasta la playa."}},
    {71,
     {u"Flak battery",
      u"Batterie antia\u00E9rienne",
      u"Bater\u00EDa antia\u00E9rea"},
     {u"Fills the sky with bursting shells.",
      u"Remplit le ciel d'obus qui \u00E9clatent.",
      u"Llena el cielo de obuses que estallan."}},
    {35,
     {u"Patrol boat",
      u"Patrouilleur",
      u"Patrullera"},
     {u"Guards the river channel.",
      u"Garde le chenal du fleuve.",
      u"Vigila el canal del r\u00EDo."}},
    {33,
     {u"Pill box",
      u"Casemate",
      u"B\u00FAnker"},
     {u"A concrete gun post with a narrow slit.",
      u"Un poste de tir en b\u00E9ton perc\u00E9 d'une \u00E9troite meurtri\u00E8re.",
      u"Un puesto de tiro de hormig\u00F3n con una tronera estrecha."}},
    {92,
     {u"Siege walker",
      u"Marcheur de si\u00E8ge",
      u"Caminante de asedio"},
     {u"The largest of the walking machines.",
      u"La plus grande des machines marcheuses.",
      u"La mayor de las m\u00E1quinas caminantes."}},
    {43,
     {u"Submarine",
      u"Sous-marin",
      u"Submarino"},
     {u"Hunts the supply convoys in the strait.",
      u"Traque les convois de ravitaillement dans le d\u00E9troit.",
      u"Caza los convoyes de suministros en el estrecho."}},
    {94,
     {u"Twin walker",
      u"Marcheur double",
      u"Caminante doble"},
     {u"Two cannons on one frame.",
      u"Deux canons sur un m\u00EAme ch\u00E2ssis.",
      u"Dos ca\u00F1ones en un mismo chasis."}},
    {73,
     {u"Commando",
      u"Commando",
      u"Comando"},
     {u"The enemy's best infantry.",
      u"La meilleure infanterie de l'ennemi.",
      u"La mejor infanter\u00EDa del enemigo."}},
    {67,
     {u"Pulse trooper",
      u"Soldat \u00E0 impulsions",
      u"Soldado de pulsos"},
     {u"Carries a weapon that scrambles electronics.",
      u"Porte une arme qui brouille l'\u00E9lectronique.",
      u"Lleva un arma que inutiliza la electr\u00F3nica."}},
    {105,
     {u"Scout",
      u"\u00C9claireur",
      u"Explorador"},
     {u"Moves ahead of the patrols.",
      u"Avance devant les patrouilles.",
      u"Avanza por delante de las patrullas."}},
    {49,
     {u"Marksman",
      u"Tireur d'\u00E9lite",
      u"Tirador selecto"},
     {u"Waits in the high places.",
      u"Attend sur les hauteurs.",
      u"Espera en las alturas."}},
    {63,
     {u"Mortar team",
      u"\u00C9quipe de mortier",
      u"Equipo de mortero"},
     {u"Lobs shells over cover.",
      u"Envoie des obus par-dessus les abris.",
      u"Lanza obuses por encima de las coberturas."}},
    {47,
     {u"Rifleman",
      u"Fusilier",
      u"Fusilero"},
     {u"The backbone of the enemy's infantry.",
      u"Le pilier de l'infanterie ennemie.",
      u"La columna vertebral de la infanter\u00EDa enemiga."}},
    {55,
     {u"Gunner",
      u"Artilleur",
      u"Artillero"},
     {u"Mans the heavy guns.",
      u"Sert les pi\u00E8ces lourdes.",
      u"Maneja los ca\u00F1ones pesados."}},
    {99,
     {u"Naval sergeant",
      u"Sergent de marine",
      u"Sargento naval"},
     {u"Leads the boat crews.",
      u"Dirige les \u00E9quipages des bateaux.",
      u"Dirige a las tripulaciones de las lanchas."}},
    {53,
     {u"Sailor",
      u"Marin",
      u"Marinero"},
     {u"Crews the patrol boats.",
      u"Sert \u00E0 bord des patrouilleurs.",
      u"Tripula las patrulleras."}},
    {101,
     {u"Sergeant",
      u"Sergent",
      u"Sargento"},
     {u"Keeps the squads in line.",
      u"Tient les escouades en ordre.",
      u"Mantiene a los pelotones en orden."}},
    {103,
     {u"Shotgun man",
      u"Fusil \u00E0 pompe",
      u"Escopetero"},
     {u"Clears rooms at close quarters.",
      u"Nettoie les pi\u00E8ces \u00E0 bout portant.",
      u"Limpia las salas a quemarropa."}},
    {61,
     {u"Sniper",
      u"Sniper",
      u"Francotirador"},
     {u"Never seen before the shot.",
      u"Jamais vu avant le coup de feu.",
      u"Nunca se le ve antes del disparo."}},
    {75,
     {u"Storm trooper",
      u"Soldat d'assaut",
      u"Soldado de asalto"},
     {u"Heavy armour and a heavier gun.",
      u"Une armure lourde et une arme plus lourde encore.",
      u"Blindaje pesado y un arma a\u00FAn m\u00E1s pesada."}},
    {65,
     {u"Sun guard",
      u"Garde solaire",
      u"Guardia solar"},
     {u"The general's own guard.",
      u"La garde personnelle du g\u00E9n\u00E9ral.",
      u"La guardia personal del general."}},
};

// The section headings, the list and tab labels and the requirement lines by string id.
struct IdText {
    // Index into the string array the table is spread into; encyclopaedia and credits count
    // separately, so id 1 occurs in both.
    uint32_t id;
    Translated text;
};

// These ids lie outside those the entries use: 1 to 4, 77 to 89 and 98. An id used both here and
// in kEntries would end up with the label, as PediaStrings writes the labels last.
constexpr IdText kPediaLabels[] = {
    {1, {u"The campaign", u"La campagne", u"La campa\u00F1a"}},
    {98, {u"People", u"Personnages", u"Personajes"}},
    {2, {u"Places", u"Lieux", u"Lugares"}},
    {3, {u"Machines", u"Machines", u"M\u00E1quinas"}},
    {4, {u"Troops", u"Troupes", u"Tropas"}},
    {77, {u"Reach level", u"Atteindre le niveau", u"Alcanza el nivel"}},
    {78, {u"Collect salvage", u"Ramasser de la r\u00E9cup\u00E9ration", u"Recoge chatarra"}},
    {79, {u"Encyclopaedia", u"Encyclop\u00E9die", u"Enciclopedia"}},
    {80, {u"Entry", u"Article", u"Entrada"}},
    {81, {u"Pages", u"Pages", u"P\u00E1ginas"}},
    {82, {u"Picture", u"Image", u"Imagen"}},
    {83, {u"Information", u"Informations", u"Informaci\u00F3n"}},
    {84, {u"Comic", u"BD", u"C\u00F3mic"}},
    {85, {u"Portrait", u"Portrait", u"Retrato"}},
    {86, {u"Art", u"Dessins", u"Arte"}},
    {87, {u"Field notes", u"Notes de terrain", u"Notas de campo"}},
    {88, {u"Archive copy", u"Copie d'archive", u"Copia de archivo"}},
    {89, {u"Salvage held", u"R\u00E9cup\u00E9ration en stock", u"Chatarra reunida"}},
};

// The credits' headings by string id; the names are the same in every language.
constexpr IdText kCreditHeadings[] = {
    {0, {u"Tolvo Skirmer", u"Tolvo Skirmer", u"Tolvo Skirmer"}},
    {1, {u"Development", u"D\u00E9veloppement", u"Desarrollo"}},
    {12, {u"Engine", u"Moteur", u"Motor"}},
    {47, {u"Front end", u"Interface", u"Interfaz"}},
    {59, {u"Sound", u"Son", u"Sonido"}},
    {73, {u"Testing", u"Tests", u"Pruebas"}},
    {78, {u"Thanks", u"Remerciements", u"Agradecimientos"}},
};

// CreditStrings deals these out in turn. Its modulus follows the table's length, so a row can be
// added here alone, although that shifts which role meets which name.
constexpr Translated kCreditRoles[] = {
    {u"Direction", u"Direction", u"Direcci\u00F3n"},
    {u"Design", u"Conception", u"Dise\u00F1o"},
    {u"Programming", u"Programmation", u"Programaci\u00F3n"},
    {u"Art", u"Graphismes", u"Gr\u00E1ficos"},
    {u"Animation", u"Animation", u"Animaci\u00F3n"},
    {u"Levels", u"Niveaux", u"Niveles"},
    {u"Tools", u"Outils", u"Herramientas"},
    {u"Effects", u"Effets", u"Efectos"},
};

// Writes one file under the disc folder and folds the outcome into written, which can go from true
// to false but never back. One failed file therefore marks the whole run without stopping the
// files after it.
void WriteDisc(const std::string& discFolder, const std::string& name, const std::vector<uint8_t>& bytes, bool& written) {
    const std::filesystem::path path = std::filesystem::path(discFolder) / name;
    std::error_code error;
    // This overload reports a folder that can't be made through the error code instead of
    // throwing. The code is not looked at, because the open below then fails and shows up in the
    // stream's state. A folder that already exists is no error.
    std::filesystem::create_directories(path.parent_path(), error);
    // Binary mode keeps the bytes as they are on platforms that would translate line ends; an
    // existing file is replaced.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    written = static_cast<bool>(file) && written;
}

// A resource file holding one text page per language; a console loads the one in its own language.
std::vector<uint8_t> PageFile(const char* pageName, std::initializer_list<int32_t> languages,
                              std::vector<std::u16string> (*strings)(int32_t)) {
    // All languages share one writer, so their pages lie one after another in the file, in the
    // order of the list.
    ChunkWriter writer;
    for (const int32_t language : languages) {
        // The pages share a name and its hash; the language number is what tells them apart. The
        // strings come from the function passed in, called once for each language.
        TextFileWriter::LocalTextPage(writer, 5, Tavik_GetHashID(pageName), language, pageName, strings(language));
    }
    // Ends the run of chunks, so it has to come after the last page and before the data is taken.
    writer.Terminator();
    return ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain);
}

// A picture: a gradient between two colours with a frame and a diagonal band, so each one is told apart.
TplImage Gradient(uint16_t width, uint16_t height, Colour top, Colour bottom, Colour band) {
    TplImage image = TplImage::Filled(width, height, console::gfx::TexelFormat::RGBA8, top);
    for (uint32_t y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row. With 64 rows the divisor is 63; a
        // picture one row high divides by 1 instead of 0.
        const float t = static_cast<float>(y) / static_cast<float>(height > 1 ? height - 1 : 1);
        Colour row{};
        for (size_t i = 0; i < 4; ++i) {
            // Blends each channel, alpha included, by t and drops the fraction. From red 30 to 180
            // over 64 rows, row 0 gives 30 and row 63 gives 180.
            row[i] = static_cast<uint8_t>(static_cast<float>(top[i]) * (1.0f - t) + static_cast<float>(bottom[i]) * t);
        }
        for (uint32_t x = 0; x < width; ++x) {
            // The frame is two pixels wide. Adding 2 to x, rather than taking 2 from the width,
            // keeps the test right for pictures narrower than that.
            const bool edge = x < 2 || y < 2 || x + 2 >= width || y + 2 >= height;
            // A stripe six pixels wide that moves one pixel to the right with each row and wraps
            // round at the side. In a 128 by 64 picture it covers x 64 to 69 in row 0 and 96 to
            // 101 in row 32. The height is added before y is taken away, so the unsigned sum can't
            // drop below zero.
            const bool onBand = (x + height - y) % width < 6;
            // The condition is the whole of edge || onBand, as || binds tighter than the
            // conditional operator.
            image.Set(x, y, edge || onBand ? band : row);
        }
    }
    return image;
}

// A slate with a tone, as the other demo videos are.
VideoDescription Slate(Colour background, Colour bar, uint32_t frames, float tone) {
    // Both videos here start from these settings; a caller may still change fields afterwards, as
    // ClosingVideo does with the frame rate.
    VideoDescription description;
    description.width = 320;
    description.height = 240;
    description.frameRate = 30;
    description.frames = frames;
    description.tones = {tone};
    description.toneAmplitude = 0.4f;
    // Everything is captured by value because the description, and the function in it, outlive
    // this call. Frames are counted from 1: for frame 0 the subtraction below would wrap round.
    description.paint = [background, bar, frames](uint32_t frame, VideoPicture& picture) {
        picture.Fill(background);
        // Slides the bar from the top edge to the bottom over the video. The travel is 240 - 24 =
        // 216 lines, so of 30 frames the first has y 0, the second 216 / 29 = 7 and the last 216,
        // where the 24-line bar just touches the bottom. Multiplying before dividing keeps the
        // whole-number steps even; the max guards a one-frame video against a division by zero.
        const uint32_t y = (frame - 1) * (picture.height - 24) / std::max<uint32_t>(1, frames - 1);
        // Half the bar's 120 pixels lie to each side of the middle: x 100 to 220 in a picture 320
        // wide.
        picture.FillRect(picture.width / 2 - 60, y, 120, 24, bar);
    };
    return description;
}

}  // namespace

// Builds the whole encyclopaedia page for one language. The array starts as empty strings and each
// table row puts its text at its id; ids without a row, such as 37 and 38, stay empty, so the
// others keep their positions.
std::vector<std::u16string> FrontEndExtras::PediaStrings(int32_t language) {
    std::vector<std::u16string> strings(kNumPediaStrings);
    for (const PediaEntryText& entry : kEntries) {
        strings[entry.title] = entry.name.In(language);
        strings[entry.title + 1] = entry.text.In(language);
    }
    for (const IdText& label : kPediaLabels) {
        strings[label.id] = label.text.In(language);
    }
    return strings;
}

// Builds the credits page. Headings, role and name pairs and single names together cover ids 0 to
// 82 once each, so kNumCreditStrings must be at least 83, and moving a range means closing the gap
// or overlap it leaves.
std::vector<std::u16string> FrontEndExtras::CreditStrings(int32_t language) {
    std::vector<std::u16string> strings(kNumCreditStrings);
    // Headings, lines and (role, name) entries in table order; the names are the demo's own.
    for (const IdText& heading : kCreditHeadings) {
        strings[heading.id] = heading.text.In(language);
    }
    // Both uses below take the counter modulo 8, the length of this list, so a name added here
    // needs those two numbers changed as well.
    static const char16_t* const kNames[] = {u"A. Rivers", u"B. Stone",  u"C. Marsh",  u"D. Field",
                                             u"E. Brook",  u"F. Heath",  u"G. Shore",  u"H. Cliff"};
    constexpr uint32_t kNumRoles = sizeof(kCreditRoles) / sizeof(kCreditRoles[0]);
    // Pairs of (role, name) start at these ranges' even steps; the other strings are single names.
    struct PairRange {
        // First and last are ids of roles; the name belonging to the last role goes to last + 1.
        // The range {2, 10} thus has five pairs and fills ids 2 to 11.
        uint32_t first;
        uint32_t last;
    };
    // The ids skipped between the ranges are the headings 12, 47, 59, 73 and 78 and the single
    // names 58 and 60.
    constexpr PairRange kPairs[] = {{2, 10}, {13, 45}, {48, 56}, {61, 71}, {74, 76}, {79, 79}};
    // The counters run on across the ranges instead of starting again with each section.
    uint32_t role = 0;
    uint32_t name = 0;
    for (const PairRange& range : kPairs) {
        for (uint32_t id = range.first; id <= range.last; id += 2) {
            // Both lists hold eight, so a role keeps meeting the same name: the ninth pair, at id
            // 19, is Direction with A. Rivers again.
            strings[id] = kCreditRoles[role++ % kNumRoles].In(language);
            strings[id + 1] = kNames[name++ % 8u];
        }
    }
    // After 36 pairs the name counter stands at 36, and 36 % 8 = 4, so these four ids get E. Brook
    // to H. Cliff.
    for (uint32_t id : {58u, 60u, 81u, 82u}) {
        strings[id] = kNames[name++ % 8u];
    }
    return strings;
}

// One file serves all three languages, with the American page first.
std::vector<uint8_t> FrontEndExtras::PediaFile() {
    return PageFile(kPediaPageName, {kLanguageAmerican, kLanguageFrench, kLanguageSpanish}, &PediaStrings);
}

// A file with a single page. The number given is stored as it is, even if In() has no text of its
// own for it and falls back to American.
std::vector<uint8_t> FrontEndExtras::PediaFile(int32_t language) {
    return PageFile(kPediaPageName, {language}, &PediaStrings);
}

std::vector<uint8_t> FrontEndExtras::CreditFile() {
    return PageFile(kCreditPageName, {kLanguageAmerican, kLanguageFrench, kLanguageSpanish}, &CreditStrings);
}

std::vector<uint8_t> FrontEndExtras::CreditFile(int32_t language) {
    return PageFile(kCreditPageName, {language}, &CreditStrings);
}

// The names are paths relative to the disc folder, and Write stores each picture as a file of its
// own. The three colours are the top, the bottom, and the one shared by frame and band.
std::vector<FrontEndExtras::Picture> FrontEndExtras::Pictures() {
    return {
        {"graphics/pedia/I_BG.tpl", Gradient(128, 64, {30, 60, 90, 255}, {180, 150, 90, 255}, {240, 230, 200, 255})},
        {"graphics/pedia/A_BG.tpl", Gradient(128, 64, {60, 30, 70, 255}, {200, 120, 60, 255}, {255, 210, 120, 255})},
        {"graphics/pedia/C_BG.tpl", Gradient(128, 64, {240, 240, 230, 255}, {150, 150, 140, 255}, {20, 20, 20, 255})},
    };
}

// The game's closing video runs for 212 seconds, the last few of them under its thanks. The page draws
// the thanks with each picture the video shows, so ten pictures a second let them fade in and out over
// their fifth of a second; a mono tone at 8 kHz keeps the slate small on the disc.
VideoDescription FrontEndExtras::ClosingVideo() {
    constexpr uint32_t kSeconds = 212;
    constexpr uint32_t kFramesPerSecond = 10;
    // The frame count is seconds times rate, 212 * 10 = 2120, so the bar takes the full length to
    // come down.
    VideoDescription description =
        Slate({30, 30, 60, 255}, {230, 200, 120, 255}, kSeconds * kFramesPerSecond, 392.0f);
    // Must match the rate the frame count was worked out with: at Slate's 30 a second the 2120
    // frames would be over in about 71 seconds.
    description.frameRate = kFramesPerSecond;
    description.sampleRate = 8000;
    description.channels = 1;
    return description;
}

// Kept apart from Pictures, so Write has to store it in a step of its own.
FrontEndExtras::Picture FrontEndExtras::StatsBackground() {
    return {"graphics/frontend/stats.tpl", Gradient(128, 96, {8, 20, 26, 255}, {20, 48, 40, 255}, {60, 110, 80, 255})};
}

// Writes the texts, then the pictures, then the videos, and goes on after a failure, so one bad
// file does not cost the rest. The result is true only if no step reported a failure.
bool FrontEndExtras::Write(const std::string& discFolder, Videos withVideos) {
    bool written = true;
    WriteDisc(discFolder, "misc/Pedia.tvkBE", PediaFile(), written);
    WriteDisc(discFolder, "misc/Credit.tvkBE", CreditFile(), written);
    for (const Picture& picture : Pictures()) {
        WriteDisc(discFolder, picture.discName, WriteTpl({picture.image}), written);
    }
    const Picture stats = StatsBackground();
    WriteDisc(discFolder, stats.discName, WriteTpl({stats.image}), written);
    // Stops before any video is described or encoded; the closing one alone has 2120 frames.
    if (withVideos == Videos::LeftOut) {
        return written;
    }
    // The second video lasts one second, 30 frames at Slate's 30 a second.
    const std::pair<const char*, VideoDescription> videos[] = {
        {"FMV/ntsc/cutscene/CS_13_O.bik", ClosingVideo()},
        {"FMV/ntsc/cutscene/easter.bik", Slate({20, 60, 20, 255}, {255, 255, 255, 255}, 30, 494.0f)},
    };
    for (const auto& [name, description] : videos) {
        const std::vector<uint8_t> bytes = WriteVideoFile(description);
        // An empty result counts as a failure. It has to be caught here, because writing zero
        // bytes succeeds and WriteDisc would not notice.
        written = !bytes.empty() && written;
        WriteDisc(discFolder, name, bytes, written);
    }
    return written;
}

}  // namespace tools
