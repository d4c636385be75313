#include "tools/lib/DemoPageStrings.h"

#include "tools/lib/DemoString.h"

namespace tools {

namespace {

// The digipad's item cells print their names on one line in a box of about thirteen letters of the menu
// font (an upgrade's name beside its level box, eleven), so the names are short.
constexpr DemoString kStrings[] = {
    // The two game-over pages: the player's death once the respawn time has run out, and a failed level.
    {67, u"You were killed", u"Vous avez \u00E9t\u00E9 tu\u00E9", u"Has ca\u00EDdo"},
    {683, u"Mission failed", u"Mission \u00E9chou\u00E9e", u"Misi\u00F3n fallida"},
    // The multiplayer rows of the pause page and the questions its choices ask.
    {318, u"Scores", u"Scores", u"Puntuaciones"},
    {921, u"End the game", u"Terminer la partie", u"Terminar la partida"},
    {898, u"Restart the game for every player?", u"Recommencer la partie pour tous les joueurs ?",
     u"\u00BFReiniciar la partida para todos los jugadores?"},
    {873, u"Quit? The game ends for every player.", u"Quitter ? La partie prend fin pour tous les joueurs.",
     u"\u00BFSalir? La partida terminar\u00E1 para todos los jugadores."},
    {887, u"Leave the game? The other players play on.", u"Quitter la partie ? Les autres joueurs continuent.",
     u"\u00BFAbandonar la partida? Los dem\u00E1s jugadores seguir\u00E1n."},
    {922, u"End the game now for every player?", u"Terminer la partie maintenant pour tous les joueurs ?",
     u"\u00BFTerminar ahora la partida para todos los jugadores?"},
    // The cheats' names, on the cheat page and in the extras page's unlock message: the level select,
    // a switch that changes nothing to be seen, endless ammunition and grenades, no death, harder
    // thrown bodies and the hit effects that stand in for blood. Each name fits the cheat page's
    // frame in every language, so the ammunition cheat's name leaves the grenades to be understood.
    {36, u"Level select", u"Choix du niveau", u"Elegir nivel"},
    {49, u"Secret switch", u"Bouton secret", u"Bot\u00F3n secreto"},
    {51, u"Endless ammo", u"Munitions infinies", u"Munici\u00F3n infinita"},
    {52, u"Invincible", u"Invincible", u"Invencible"},
    {668, u"Flying bodies", u"Corps volants", u"Cuerpos voladores"},
    {944, u"Novelty hits", u"Impacts fantaisie", u"Impactos c\u00F3micos"},
    // A new profile's name in local slot 0, then in slots 1 to 3.
    {604, u"Player 1", u"Joueur 1", u"Jugador 1"},
    {4, u"Player 2", u"Joueur 2", u"Jugador 2"},
    {5, u"Player 3", u"Joueur 3", u"Jugador 3"},
    {6, u"Player 4", u"Joueur 4", u"Jugador 4"},
    // The message a profile made under the mirrored world's name shows (titled with the cheat's word).
    {2, u"Mirror world: this profile plays in a mirrored world.",
     u"Monde miroir : ce profil joue dans un monde invers\u00E9.", u"Mundo espejo: este perfil juega en un mundo reflejado."},
    // The verbs a text's control phrase puts before the glyph of the button bound to the control: the
    // usual one, the one for a control held down, and the one for the stick.
    {905, u"Press %ls", u"Appuyez sur %ls", u"Pulsa %ls"},
    {906, u"Hold %ls", u"Maintenez %ls", u"Mant\u00E9n %ls"},
    {911, u"Move %ls", u"Bougez %ls", u"Mueve %ls"},
    // While a multiplayer game connects and loads.
    {1011, u"Connecting", u"Connexion", u"Conectando"},
    {363, u"Loading the game", u"Chargement de la partie", u"Cargando la partida"},
    // The load-game page's title, and the second text of the main menu's spare question.
    {106, u"Load game", u"Charger une partie", u"Cargar partida"},
    {896, u"This cannot be undone.", u"Cette action est d\u00E9finitive.", u"No se puede deshacer."},

    // ---- The manufacture tab ---------------------------------------------------------------------------
    // The items' names, in the order of the inventory's items: rifle, sniper, shotgun, beam rifle, Vizaz
    // and launcher ammunition, the frag, scrambler, incendiary and sticky grenades, the health pack.
    {494, u"Rifle rounds", u"Balles fusil", u"Balas fusil"},
    {495, u"Sniper rounds", u"Balles sniper", u"Balas sniper"},
    {496, u"Shotgun ammo", u"Cartouches", u"Cartuchos"},
    {497, u"Beam charge", u"Charge rayon", u"Carga de rayo"},
    {498, u"Launcher ammo", u"Obus lanceur", u"Obuses"},
    {499, u"Vizaz rounds", u"Ogives Vizaz", u"Cargas Vizaz"},
    {500, u"Frag grenade", u"Grenade frag", u"Granada frag"},
    {501, u"Scrambler", u"Brouilleur", u"Inhibidora"},
    {502, u"Incendiary", u"Incendiaire", u"Incendiaria"},
    {503, u"Sticky", u"Collante", u"Adhesiva"},
    {504, u"Health pack", u"Trousse soins", u"Botiqu\u00EDn"},
    // Their descriptions.
    {505, u"Rounds for your rifle.", u"Des balles pour votre fusil.", u"Balas para tu fusil."},
    {506, u"Rounds for the sniper rifle.", u"Des balles pour le fusil de pr\u00E9cision.",
     u"Balas para el rifle de francotirador."},
    {507, u"Shells for the shotgun.", u"Des cartouches pour le fusil \u00E0 pompe.", u"Cartuchos para la escopeta."},
    {508, u"Shells for the grenade launcher.", u"Des obus pour le lance-grenades.", u"Proyectiles para el lanzagranadas."},
    {509, u"Charge for the beam rifle.", u"De l'\u00E9nergie pour le fusil \u00E0 rayon.", u"Carga para el rifle de rayo."},
    {510, u"Rounds for the Vizaz launcher.", u"Des ogives pour le lanceur Vizaz.", u"Cargas para el lanzador Vizaz."},
    {511, u"A grenade that bursts into fragments.", u"Une grenade qui \u00E9clate en fragments.",
     u"Una granada que estalla en fragmentos."},
    {512, u"A grenade that scrambles machines; it does no damage.",
     u"Une grenade qui brouille les machines, sans faire de d\u00E9g\u00E2ts.",
     u"Una granada que inhibe las m\u00E1quinas; no causa da\u00F1o."},
    {513, u"A grenade that sticks where it lands.", u"Une grenade qui colle l\u00E0 o\u00F9 elle tombe.",
     u"Una granada que se pega donde cae."},
    {514, u"A grenade that spreads fire.", u"Une grenade qui r\u00E9pand le feu.", u"Una granada que propaga el fuego."},
    {515, u"Heals your wounds at once.", u"Soigne vos blessures sur-le-champ.", u"Cura tus heridas al instante."},
    // Their kinds, after the type label.
    {516, u"Ammunition", u"Munitions", u"Munici\u00F3n"},
    {517, u"Grenade", u"Grenade", u"Granada"},
    {518, u"Medical", u"M\u00E9dical", u"M\u00E9dico"},
    // The second column: what each item is good for, and the rifle's and the sniper rifle's rounds once
    // their best upgrades are owned.
    {519, u"Standard rounds", u"Balles standard", u"Balas normales"},
    {520, u"Close range", u"Courte port\u00E9e", u"Corto alcance"},
    {521, u"Long range", u"Longue port\u00E9e", u"Largo alcance"},
    {522, u"Cuts through armour", u"Perce les blindages", u"Atraviesa blindajes"},
    {523, u"Hits an area", u"Touche une zone", u"Da\u00F1a una zona"},
    {524, u"Locks on to armour", u"Se verrouille sur les armures", u"Fija los blindados"},
    {525, u"Blast and fragments", u"Souffle et fragments", u"Onda y fragmentos"},
    {526, u"Stuns machines", u"Paralyse les machines", u"Aturde m\u00E1quinas"},
    {527, u"Sticks to its target", u"Colle \u00E0 sa cible", u"Se pega al objetivo"},
    {528, u"Burns an area", u"Embrase une zone", u"Quema una zona"},
    {994, u"Explosive-tipped rounds", u"Balles explosives", u"Balas explosivas"},
    {995, u"Armour-piercing rounds", u"Balles perforantes", u"Balas perforantes"},
    // The labels before the type and the cost, the footers, and the notices.
    {530, u"Type:", u"Type :", u"Tipo:"},
    {531, u"Cost:", u"Co\u00FBt :", u"Coste:"},
    // The manufacture tab's footer ends clear of the digipad's exit tab, on its right at the same height.
    {595, u"A: make a batch   Z: fill your pack", u"A : fabriquer   Z : faire le plein",
     u"A: fabricar un lote   Z: llenar todo"},
    {923, u"Not available", u"Indisponible", u"No disponible"},
    {926, u"An upgrade for this item is on offer in the upgrades tab.",
     u"Une am\u00E9lioration de cet objet est propos\u00E9e dans l'onglet \u00C9volutions.",
     u"Hay una mejora de este objeto en la pesta\u00F1a Mejoras."},

    // ---- The upgrade tab -------------------------------------------------------------------------------
    // The upgrades' names, in the order of the upgrade items (radar 3 and 4, sniper scope 2 and 3, pack
    // 2 and 3, rifle 2 and 3, underslung shotgun 1 and 2, underslung launcher 1 and 2, beam rifle, Vizaz
    // launcher 1 and 2, frag 2, scrambler 1 and 2, sticky 1 and 2, incendiary 1 and 2, health packs 2),
    // and the micro mines' trigger.
    {564, u"Radar Mk 3", u"Radar Mk 3", u"Radar Mk 3"},
    {565, u"Radar Mk 4", u"Radar Mk 4", u"Radar Mk 4"},
    {566, u"Scope Mk 2", u"Lunette 2", u"Mira Mk 2"},
    {567, u"Scope Mk 3", u"Lunette 3", u"Mira Mk 3"},
    {568, u"Pack Mk 2", u"Sac Mk 2", u"Mochila 2"},
    {569, u"Pack Mk 3", u"Sac Mk 3", u"Mochila 3"},
    {570, u"Rifle Mk 2", u"Fusil Mk 2", u"Fusil Mk 2"},
    {571, u"Rifle Mk 3", u"Fusil Mk 3", u"Fusil Mk 3"},
    {572, u"Shotgun 1", u"Pompe Mk 1", u"Escopeta 1"},
    {573, u"Shotgun 2", u"Pompe Mk 2", u"Escopeta 2"},
    {574, u"Launcher 1", u"Lanceur 1", u"Lanzador 1"},
    {575, u"Launcher 2", u"Lanceur 2", u"Lanzador 2"},
    {576, u"Beam rifle", u"Fusil-rayon", u"Rifle rayo"},
    {577, u"Vizaz Mk 1", u"Vizaz Mk 1", u"Vizaz Mk 1"},
    {578, u"Vizaz Mk 2", u"Vizaz Mk 2", u"Vizaz Mk 2"},
    {579, u"Frag Mk 2", u"Frag Mk 2", u"Frag Mk 2"},
    {580, u"Scrambler 1", u"Brouill. 1", u"Inhibidor 1"},
    {581, u"Scrambler 2", u"Brouill. 2", u"Inhibidor 2"},
    {582, u"Sticky Mk 1", u"Collante 1", u"Adhesiva 1"},
    {583, u"Sticky Mk 2", u"Collante 2", u"Adhesiva 2"},
    {584, u"Firebomb 1", u"Incendie 1", u"Incendio 1"},
    {585, u"Firebomb 2", u"Incendie 2", u"Incendio 2"},
    {586, u"Health Mk 2", u"Soins Mk 2", u"Botiqu\u00EDn 2"},
    {874, u"Detonator", u"D\u00E9tonateur", u"Detonador"},
    // Their descriptions, in the same order.
    {540, u"The radar reaches further around you.", u"Le radar porte plus loin autour de vous.",
     u"El radar llega m\u00E1s lejos a tu alrededor."},
    {541, u"The radar's longest reach: enemies show long before they see you.",
     u"La plus longue port\u00E9e du radar : les ennemis apparaissent bien avant de vous voir.",
     u"El mayor alcance del radar: ves al enemigo mucho antes de que te vea."},
    {542, u"A stronger sniper scope that zooms in further.",
     u"Une lunette de pr\u00E9cision plus puissante, qui zoome plus loin.",
     u"Una mira de francotirador m\u00E1s potente, con m\u00E1s aumento."},
    {543, u"The best sniper scope, with armour-piercing sniper rounds.",
     u"La meilleure lunette, avec des balles perforantes.", u"La mejor mira, con balas perforantes."},
    {544, u"A bigger pack: carry more ammunition and grenades.",
     u"Un sac plus grand : plus de munitions et de grenades.", u"Una mochila mayor: lleva m\u00E1s munici\u00F3n y granadas."},
    {545, u"The biggest pack: carry the most ammunition and grenades.",
     u"Le plus grand sac : le maximum de munitions et de grenades.",
     u"La mochila m\u00E1s grande: lleva el m\u00E1ximo de munici\u00F3n y granadas."},
    {591, u"A better rifle: every round does more damage.",
     u"Un meilleur fusil : chaque balle fait plus de d\u00E9g\u00E2ts.", u"Un fusil mejor: cada bala hace m\u00E1s da\u00F1o."},
    {592, u"The best rifle, firing explosive-tipped rounds.", u"Le meilleur fusil, avec des balles explosives.",
     u"El mejor fusil, con balas explosivas."},
    {546, u"Fits a shotgun under the rifle for close fighting.",
     u"Ajoute un fusil \u00E0 pompe sous le fusil pour le combat rapproch\u00E9.",
     u"A\u00F1ade una escopeta bajo el fusil para el combate cercano."},
    {547, u"The underslung shotgun fires faster and hits harder.",
     u"Le fusil \u00E0 pompe tire plus vite et frappe plus fort.",
     u"La escopeta dispara m\u00E1s r\u00E1pido y golpea m\u00E1s fuerte."},
    {548, u"Fits a grenade launcher under the rifle.", u"Ajoute un lance-grenades sous le fusil.",
     u"A\u00F1ade un lanzagranadas bajo el fusil."},
    {549, u"The underslung launcher's shells burst into bomblets.",
     u"Les obus du lance-grenades se divisent en petites bombes.",
     u"Los proyectiles del lanzagranadas se dividen en bombas peque\u00F1as."},
    {550, u"A beam rifle whose steady beam cuts through armour.",
     u"Un fusil \u00E0 rayon dont le faisceau perce les blindages.", u"Un rifle de rayo cuyo haz atraviesa el blindaje."},
    {551, u"A Vizaz launcher whose rounds lock on to armoured suits.",
     u"Un lanceur Vizaz dont les ogives se verrouillent sur les armures.",
     u"Un lanzador Vizaz cuyas cargas fijan los trajes blindados."},
    {552, u"The Vizaz launcher locks on faster and hits harder.",
     u"Le lanceur Vizaz verrouille plus vite et frappe plus fort.", u"El lanzador Vizaz fija antes y golpea m\u00E1s fuerte."},
    {553, u"Frag grenades with a wider blast.", u"Des grenades frag au souffle plus large.",
     u"Granadas frag con una explosi\u00F3n m\u00E1s amplia."},
    {554, u"Scrambler grenades, which stun machines and turrets for a while.",
     u"Des grenades brouilleuses qui paralysent machines et tourelles un moment.",
     u"Granadas inhibidoras que aturden m\u00E1quinas y torretas un rato."},
    {555, u"Scrambler grenades that reach further and scramble for longer.",
     u"Des grenades brouilleuses qui portent plus loin et brouillent plus longtemps.",
     u"Granadas inhibidoras de m\u00E1s alcance y m\u00E1s duraci\u00F3n."},
    {556, u"Sticky grenades, which cling to whatever they hit.",
     u"Des grenades collantes qui adh\u00E8rent \u00E0 ce qu'elles touchent.", u"Granadas adhesivas que se pegan a lo que tocan."},
    {557, u"Sticky grenades with a bigger blast.", u"Des grenades collantes plus puissantes.",
     u"Granadas adhesivas con una explosi\u00F3n mayor."},
    {558, u"Incendiary grenades, which set the ground ablaze.", u"Des grenades incendiaires qui embrasent le sol.",
     u"Granadas incendiarias que prenden fuego al suelo."},
    {559, u"Incendiary grenades that burn for longer.", u"Des grenades incendiaires qui br\u00FBlent plus longtemps.",
     u"Granadas incendiarias que arden m\u00E1s tiempo."},
    {560, u"Health packs heal more, and go on healing for a while.",
     u"Les trousses de soins soignent plus, et plus longtemps.", u"Los botiquines curan m\u00E1s y durante m\u00E1s tiempo."},
    {875, u"Set off your micro mines yourself, whenever you choose.",
     u"D\u00E9clenchez vous-m\u00EAme vos micro-mines, quand vous le voulez.",
     u"Detona t\u00FA mismo tus microminas cuando quieras."},
    // The level an upgrade brings and the level already owned (each followed by its number), the footer,
    // and the notice of an empty list.
    {925, u"Upgrade level", u"Niveau de l'am\u00E9lioration", u"Nivel de la mejora"},
    {924, u"Now at level", u"Niveau actuel", u"Nivel actual"},
    {914, u"A: buy this upgrade", u"A : acheter cette am\u00E9lioration", u"A: comprar esta mejora"},
    {596, u"No upgrades on offer yet.", u"Aucune am\u00E9lioration propos\u00E9e pour l'instant.",
     u"Todav\u00EDa no hay mejoras disponibles."},
};

// The demo level's objectives: its one marker, by the hall's far end, carries text 0.
constexpr DemoString kObjectives[] = {
    {0, u"Clear the hall and make for its far end.", u"Nettoyez le hall et gagnez son extr\u00E9mit\u00E9.",
     u"Despeja la nave y dir\u00EDgete a su extremo."},
};

}  // namespace

std::map<uint32_t, std::u16string> DemoPageStrings::Strings(int32_t language) {
    return DemoString::Map(kStrings, language);
}

std::vector<std::u16string> DemoPageStrings::ObjectiveStrings(int32_t language) {
    std::vector<std::u16string> strings;
    for (const DemoString& entry : kObjectives) {
        if (strings.size() <= entry.id) {
            strings.resize(entry.id + 1);
        }
        strings[entry.id] = entry.In(language);
    }
    return strings;
}

}  // namespace tools
