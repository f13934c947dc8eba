// Swedish, Danish and Norwegian tuning templates in the long shapes people write at home: letters and
// e-mails to the family, diaries over several days, club newsletters, school notes, recipes and menus
// with headings, travel journals, allotment notes, book circles, holiday plans and sports reports.
// People whose names are also words (Dag, Liv, Sten, Stig, Tor, Bo, Siv, Rut, Maj, Sol, Vår, Ask,
// Björk, Lind, Berg, Strand, Ros) stand in them beside the same words in their ordinary sense, in
// headings and at sentence starts, so a name found once must not be copied onto the word. Tuning
// only; drawn from streams of their own, also as one long text per language.
export const NORDIC_LONG3_TUNING = {
  list: {
    sv: [
      'Bokcirkeln i mars\n\nNärvarande: {NAME}, {WHO=Liv Berg}, {NAME2}\nFrånvarande: {WHO=Stig Lind}\n\n⟦Dag⟧ och tid för nästa träff: tisdag kl. 18.\n⟦Boken⟧ vi läser: ⟦Utvandrarna⟧.',
      'Koloniföreningen, arbetsdag\n\nAnmälda:\n{NAME}\n{WHO=Dag Strand}\n{NAME3}\n\n⟦Stig⟧ och ⟦sten⟧ vid lotterna ska rensas. ⟦Liv⟧ och rörelse utlovas!',
    ],
    da: [
      'Læsekredsen i marts\n\nTil stede: {NAME}, {WHO=Liv Berg}, {NAME2}\nAfbud: {WHO=Bo Lind}\n\n⟦Dag⟧ og tid for næste møde: tirsdag kl. 18.\n⟦Bogen⟧ vi læser: ⟦Kongens Fald⟧.',
      'Kolonihaveforeningen, arbejdsdag\n\nTilmeldt:\n{NAME}\n{WHO=Dag Strand}\n{NAME3}\n\n⟦Stien⟧ og ⟦stenene⟧ ved havelodderne skal renses. ⟦Liv⟧ og glade dage lover vi!',
    ],
    nb: [
      'Lesesirkelen i mars\n\nTil stede: {NAME}, {WHO=Liv Berg}, {NAME2}\nForfall: {WHO=Tor Lind}\n\n⟦Dag⟧ og tid for neste møte: tirsdag kl. 18.\n⟦Boka⟧ vi leser: ⟦Sult⟧.',
      'Kolonihagelaget, dugnad\n\nPåmeldt:\n{NAME}\n{WHO=Dag Strand}\n{NAME3}\n\n⟦Stien⟧ og ⟦steinene⟧ ved parsellene skal ryddes. ⟦Liv⟧ og røre er lovet!',
    ],
  },
  title: {
    sv: [
      'Kära mamma!\n\nI måndags var jag hos {T} {SURNAME} igen. ⟦Dag⟧ för dag blir det bättre. ⟦Maj⟧ är så vacker här, ⟦syrenerna⟧ blommar.\n\nKram från {WHO=Siv}',
    ],
    da: [
      'Kære mor!\n\nI mandags var jeg hos {T} {SURNAME} igen. ⟦Dag⟧ for dag bliver det bedre. ⟦Maj⟧ er så smuk her, ⟦syrenerne⟧ blomstrer.\n\nKærlig hilsen {WHO=Rut}',
    ],
    nb: [
      'Kjære mamma!\n\nPå mandag var jeg hos {T} {SURNAME} igjen. ⟦Dag⟧ for dag blir det bedre. ⟦Mai⟧ er så vakker her, ⟦syrinene⟧ blomstrer.\n\nKlem fra {WHO=Siv}',
    ],
  },
  surnameFirst: {
    sv: [
      'Skolan, klass 4B\n\nFöräldramöte:\n{SG}\n{SG2}\n\n⟦Utflykt⟧ till skogen på fredag. ⟦Sten⟧, pinnar och ⟦löv⟧ samlas in.',
    ],
    da: [
      'Skolen, 4.B\n\nForældremøde:\n{SG}\n{SG2}\n\n⟦Udflugt⟧ til skoven på fredag. ⟦Sten⟧, pinde og ⟦blade⟧ samles ind.',
    ],
    nb: [
      'Skolen, 4B\n\nForeldremøte:\n{SG}\n{SG2}\n\n⟦Tur⟧ til skogen på fredag. ⟦Stein⟧, pinner og ⟦løv⟧ samles inn.',
    ],
  },
  familyFirst: {
    sv: [
      'Resedagbok, dag 3\n\nI dag guidade {FAM} oss genom gamla stan. ⟦Regn⟧ på eftermiddagen, ⟦sol⟧ igen till kvällen.',
    ],
    da: [
      'Rejsedagbog, dag 3\n\nI dag viste {FAM} os rundt i den gamle bydel. ⟦Regn⟧ om eftermiddagen, ⟦sol⟧ igen om aftenen.',
    ],
    nb: [
      'Reisedagbok, dag 3\n\nI dag guidet {FAM} oss gjennom gamlebyen. ⟦Regn⟧ på ettermiddagen, ⟦sol⟧ igjen til kvelden.',
    ],
  },
  particle: {
    sv: [
      'Hej allihop!\n\nVi har hyrt stugan av {PART} hela juli. ⟦Berg⟧ och sjöar runt om, ⟦Strand⟧ en kilometer bort.\n\n/{WHO=Bo}',
    ],
    da: [
      'Hej alle sammen!\n\nVi har lejet huset af {PART} hele juli. ⟦Bakker⟧ og søer rundt om, ⟦Strand⟧ en kilometer væk.\n\n/{WHO=Bo}',
    ],
    nb: [
      'Hei alle sammen!\n\nVi har leid hytta av {PART} hele juli. ⟦Fjell⟧ og vann rundt oss, ⟦Strand⟧ en kilometer unna.\n\n/{WHO=Tor}',
    ],
  },
  listOfThree: {
    sv: [
      'Matchrapport, P12\n\n{GIVEN}, {NAME2} och {WHO=Tor} gjorde målen i 3–1-segern. ⟦Torsdagens⟧ träning flyttas. ⟦Laget⟧ tackar för stödet!',
      'Julklappar i år: {WHO=Liv}, {NAME2} och {GIVEN3} får böcker, ⟦morfar⟧ får sockor.',
    ],
    da: [
      'Kampreferat, U12\n\n{GIVEN}, {NAME2} og {WHO=Tor} scorede i 3–1-sejren. ⟦Torsdagens⟧ træning flyttes. ⟦Holdet⟧ takker for støtten!',
      'Julegaver i år: {WHO=Liv}, {NAME2} og {GIVEN3} får bøger, ⟦morfar⟧ får sokker.',
    ],
    nb: [
      'Kamprapport, G12\n\n{GIVEN}, {NAME2} og {WHO=Tor} scoret i 3–1-seieren. ⟦Torsdagens⟧ trening flyttes. ⟦Laget⟧ takker for støtten!',
      'Julegaver i år: {WHO=Liv}, {NAME2} og {GIVEN3} får bøker, ⟦morfar⟧ får sokker.',
    ],
  },
  signature: {
    sv: [
      'Nyhetsbrev, Hembygdsföreningen\n\n⟦Vårens⟧ program: ⟦Valborg⟧ vid hembygdsgården, ⟦Midsommar⟧ på ängen.\n\nFör styrelsen\n{NAME}\nordförande',
      'Hej {WHO=Rut}!\n\nTack för receptet. ⟦Livet⟧ här går sin gilla gång.\n\nMånga hälsningar\n{WHO=Sten Björk}',
    ],
    da: [
      'Nyhedsbrev, Lokalhistorisk Forening\n\n⟦Forårets⟧ program: ⟦Sankthans⟧ ved stranden, ⟦Høstmarked⟧ på pladsen.\n\nPå bestyrelsens vegne\n{NAME}\nformand',
      'Hej {WHO=Rut}!\n\nTak for opskriften. ⟦Livet⟧ her går sin vante gang.\n\nMange hilsner\n{WHO=Sten Lind}',
    ],
    nb: [
      'Nyhetsbrev, Historielaget\n\n⟦Vårens⟧ program: ⟦Sankthans⟧ ved fjorden, ⟦Høstmarked⟧ på torget.\n\nFor styret\n{NAME}\nleder',
      'Hei {WHO=Siv}!\n\nTakk for oppskriften. ⟦Livet⟧ her går sin vante gang.\n\nMange hilsener\n{WHO=Sten Berg}',
    ],
  },
  floor: {
    sv: [
      'Semesterplaner\n\n⟦Vecka⟧ 28 hyr vi hos {WHO=Maj Lind}, ring {PHONE_NAT}. ⟦Dag⟧ 1: ⟦Visby⟧. ⟦Dag⟧ 2: ⟦Fårö⟧.',
    ],
    da: ['Ferieplaner\n\n⟦Uge⟧ 28 lejer vi hos {WHO=Maj Lind}, ring {PHONE_NAT}. ⟦Dag⟧ 1: ⟦Ribe⟧. ⟦Dag⟧ 2: ⟦Rømø⟧.'],
    nb: ['Ferieplaner\n\n⟦Uke⟧ 28 leier vi hos {WHO=Maj Lind}, ring {PHONE_NAT}. ⟦Dag⟧ 1: ⟦Lofoten⟧. ⟦Dag⟧ 2: ⟦Å⟧.'],
  },
  ordinaryWords: {
    sv: [
      'Dagbok\n\nMåndag: ⟦Dag⟧ ett på landet. {NAME} lagade middag.\nTisdag: ⟦Sol⟧ och ⟦vind⟧. ⟦Liv⟧ och rörelse i hamnen.\nOnsdag: ⟦Regn⟧. Vi läste hela ⟦dagen⟧.',
      'Meny, lördag\n\n⟦Förrätt⟧: ⟦Toast Skagen⟧\n⟦Varmrätt⟧: ⟦Kalops⟧ med ⟦rödbetor⟧\n⟦Efterrätt⟧: ⟦Kladdkaka⟧\n\nVälkomna! {GIVEN}',
      'Kolonilotten, vecka 19\n\n⟦Ros⟧ vid staketet, ⟦Björk⟧ i hörnet. ⟦Stig⟧ av ⟦sten⟧ till komposten. {NAME} sådde ⟦dill⟧.',
      'Till {WHO=Dag Berg}: ⟦Dag⟧ två av resan. ⟦Berg⟧, ⟦sjöar⟧ och ⟦Strand⟧ hela vägen. Vi ⟦bor⟧ på vandrarhem.',
      'Recept: Kanelbullar\n\n⟦Ingredienser⟧:\n- 50 g jäst\n- 5 dl mjölk\n\n⟦Gör så här⟧: Smält ⟦smöret⟧. {GIVEN} brukar dubbla satsen.',
      'Resedagbok\n\n⟦Dag⟧ 1: ⟦Kiruna⟧, snö och ⟦norrsken⟧.\n⟦Dag⟧ 2: ⟦Abisko⟧. {NAME} tappade mössan.\n⟦Dag⟧ 3: Hem igen.',
    ],
    da: [
      'Dagbog\n\nMandag: ⟦Dag⟧ et på landet. {NAME} lavede aftensmad.\nTirsdag: ⟦Sol⟧ og ⟦blæst⟧. ⟦Liv⟧ og glade dage på havnen.\nOnsdag: ⟦Regn⟧. Vi læste hele ⟦dagen⟧.',
      'Menu, lørdag\n\n⟦Forret⟧: ⟦Tarteletter⟧\n⟦Hovedret⟧: ⟦Stegt flæsk⟧ med ⟦persillesovs⟧\n⟦Dessert⟧: ⟦Koldskål⟧\n\nVelkommen! {GIVEN}',
      'Kolonihaven, uge 19\n\n⟦Rose⟧ ved hegnet, ⟦Birk⟧ i hjørnet. ⟦Sti⟧ af ⟦sten⟧ til komposten. {NAME} såede ⟦dild⟧.',
      'Til {WHO=Dag Berg}: ⟦Dag⟧ to af turen. ⟦Bakker⟧, ⟦søer⟧ og ⟦Strand⟧ hele vejen. Vi ⟦bor⟧ på vandrerhjem.',
      'Opskrift: Æbleskiver\n\n⟦Ingredienser⟧:\n- 250 g mel\n- 3 æg\n\n⟦Sådan gør du⟧: Pisk ⟦æggene⟧. {GIVEN} laver altid dobbelt portion.',
      'Rejsedagbog\n\n⟦Dag⟧ 1: ⟦Skagen⟧, blæst og ⟦sand⟧.\n⟦Dag⟧ 2: ⟦Grenen⟧. {NAME} mistede huen.\n⟦Dag⟧ 3: Hjem igen.',
    ],
    nb: [
      'Dagbok\n\nMandag: ⟦Dag⟧ en på landet. {NAME} lagde middag.\nTirsdag: ⟦Sol⟧ og ⟦vind⟧. ⟦Liv⟧ og røre på brygga.\nOnsdag: ⟦Regn⟧. Vi leste hele ⟦dagen⟧.',
      'Meny, lørdag\n\n⟦Forrett⟧: ⟦Rakesalat⟧\n⟦Hovedrett⟧: ⟦Fårikål⟧ med ⟦poteter⟧\n⟦Dessert⟧: ⟦Riskrem⟧\n\nVelkommen! {GIVEN}',
      'Kolonihagen, uke 19\n\n⟦Rose⟧ ved gjerdet, ⟦Bjørk⟧ i hjørnet. ⟦Sti⟧ av ⟦stein⟧ til komposten. {NAME} sådde ⟦dill⟧.',
      'Til {WHO=Dag Berg}: ⟦Dag⟧ to av turen. ⟦Fjell⟧, ⟦vann⟧ og ⟦Strand⟧ hele veien. Vi ⟦bor⟧ på vandrerhjem.',
      'Oppskrift: Skillingsboller\n\n⟦Ingredienser⟧:\n- 50 g gjær\n- 5 dl melk\n\n⟦Slik gjør du⟧: Smelt ⟦smøret⟧. {GIVEN} lager alltid dobbel porsjon.',
      'Reisedagbok\n\n⟦Dag⟧ 1: ⟦Tromsø⟧, snø og ⟦nordlys⟧.\n⟦Dag⟧ 2: ⟦Senja⟧. {NAME} mistet lua.\n⟦Dag⟧ 3: Hjem igjen.',
    ],
  },
  publicWorks: {
    sv: [
      'Bokcirkeln läser ⟦Pippi Långstrump⟧ i höst; {WHO=Ros Lind} leder. Nästa gång: ⟦Mio, min Mio⟧.',
      'Sportrapport: {NAME} sprang ⟦Vasaloppet⟧ på sju timmar. ⟦Dag⟧ två vilade hela familjen.',
      'Sportrapport: ⟦IFK Göteborg⟧ mot ⟦Malmö FF⟧ slutade 2–2. {NAME} var på plats med ⟦Sten⟧ och grus i skorna.',
    ],
    da: [
      'Læsekredsen læser ⟦Pelle Erobreren⟧ til efteråret; {WHO=Siv Lind} leder. Næste gang: ⟦Babettes gæstebud⟧.',
      'Sportsreferat: {NAME} løb ⟦Eremitageløbet⟧ på en time. ⟦Dag⟧ to hvilede hele familien.',
      'Sportsreferat: ⟦Brøndby⟧ mod ⟦FC København⟧ endte 2–2. {NAME} var på stadion hele ⟦dagen⟧.',
    ],
    nb: [
      'Lesesirkelen leser ⟦Kristin Lavransdatter⟧ i høst; {WHO=Rut Lind} leder. Neste gang: ⟦Markens grøde⟧.',
      'Sportsrapport: {NAME} gikk ⟦Birkebeinerrennet⟧ på fem timer. ⟦Dag⟧ to hvilte hele familien.',
      'Sportsrapport: ⟦Rosenborg⟧ mot ⟦Vålerenga⟧ endte 2–2. {NAME} var på Lerkendal hele ⟦dagen⟧.',
    ],
  },
};
