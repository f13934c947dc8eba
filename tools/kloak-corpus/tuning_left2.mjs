// Tuning templates of the shapes that left a stray name in the languages beside the Nordic ones:
// a flower a garden note lists after what blooms, a fee and what it is for, a word after the
// Dutch article that follows a preposition, a mountain range, lake or coast by its noun, a street
// after its noun, a title before the name it introduces, a function-word given name opening a
// two-word subject, and the first film of a film night. Each beside a person who must stay
// masked. Tuning only; drawn from streams of their own, also as one long text per language.
export const TUNING_LEFT2 = {
  ordinaryWords: {
    en: [
      'Garden notes, June: the lavender is flowering, the ⟦Heather⟧ too. {NAME} cut the grass.',
      'Diary, Friday. Saw Officer {SURNAME} about the lost bike; rain all afternoon.',
      'Club news: {NAME} says ⟦Will⟧ power is half the battle on the last mile.',
      'Subscription for the ⟦Summer⟧ term is due; questions to {NAME}.',
    ],
    de: [
      'Gartennotizen, Juni: der Flieder blüht, die ⟦Rose⟧ auch. {NAME} hat die Hecke geschnitten.',
      'Urlaubspläne: erst an den ⟦Lago di Garda⟧, dann nach Verona, schreibt {NAME}.',
    ],
    fr: [
      'Notes du jardin, juin : le lilas est fleuri, la ⟦Violette⟧ aussi. {NAME} a tondu.',
      'Nouvelle adresse du club : rue ⟦Victor Hugo⟧, les clés chez {NAME}.',
    ],
    it: [
      'Diario dell’orto, giugno: il glicine è fiorito, la ⟦Viola⟧ anche. {NAME} ha annaffiato.',
      'Il mercatino si sposta in piazza ⟦Garibaldi⟧; tavoli da {NAME}.',
      'In agosto andiamo in ⟦Val di Fassa⟧ con la tenda, scrive {NAME}.',
    ],
    es: [
      'Notas del huerto, junio: el naranjo ha florecido, la ⟦Azucena⟧ también. {NAME} regó.',
      'Cuota de ⟦Navidad⟧ en la cuenta del club; dudas a {NAME}.',
      'Este verano vamos a la ⟦Costa del Sol⟧ en tren, escribe {NAME}.',
      'La reunión es en calle ⟦Mayor⟧, en el local de siempre; llaves de {NAME}.',
    ],
    pt: [
      'Notas do jardim, junho: o limoeiro deu flor, a ⟦Camélia⟧ também. {NAME} regou tudo.',
      'Em agosto subimos à ⟦Serra do Gerês⟧ de carro, escreve {NAME}.',
      'O clube mudou-se para a rua ⟦Augusta⟧; as chaves estão com {NAME}.',
    ],
    nl: [
      'We hebben koffie gedronken bij de ⟦Molen⟧, daarna fietste {NAME} naar huis.',
      'Tuinnotities, juni: de sering bloeit, de ⟦Roos⟧ ook. {NAME} heeft gemaaid.',
      'Contributie van de ⟦Zomer⟧ graag voor vrijdag; vragen aan {NAME}.',
    ],
    pl: [
      'Notatki z działki, czerwiec: bez kwitnie, ⟦Lilia⟧ też. {NAME} podlał pomidory.',
      'Zebranie klubu w czwartek przy ulicy ⟦Długiej⟧; klucze ma {NAME}.',
    ],
  },
  publicWorks: {
    en: ['Film night: ⟦Local Hero⟧, then The Railway Children. {NAME} brings the popcorn.'],
    it: ['Serata cinema: ⟦Nuovo Cinema Paradiso⟧, poi La Strada. Pop-corn da {NAME}.'],
    es: ['Noche de cine: ⟦Volver⟧, y después Todo sobre mi madre. Palomitas de {NAME}.'],
    nl: ['Filmavond: ⟦Zwartboek⟧ en daarna Turks Fruit, chips van {NAME}.'],
  },
};
