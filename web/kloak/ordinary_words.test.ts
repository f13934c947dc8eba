// Ordinary words are kept as written, by the rules and with the name model alike; the people
// beside them are still found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';
import { foundOriginals, modelSpansOf } from './testing/model_spans';
import { collectInPieces, pieceContext } from './collect';

// [language, text, the stretch the model's stand-in also marks as a name, what is found]
const cases: Array<[string, string, string, string[]]> = [
  ['en', 'The office is closed on Easter Monday, says Tamsin Quellby.', 'Easter Monday', ['Tamsin Quellby']],
  ['en', 'We close on Whit Monday and Good Friday.', 'Good Friday', []],
  ['de', 'Am Ostermontag ist zu, schreibt Jonas Weber.', 'Ostermontag', ['Jonas Weber']],
  ['en', 'Join the call on Microsoft Teams at 10 with Anna Berg.', 'Microsoft Teams', ['Anna Berg']],
  ['en', 'Let us meet on Google Meet tomorrow.', 'Google Meet', []],
  ['en', 'I drive my Tesla to work every day.', 'Tesla', []],
  ['de', 'Ich fahre meinen Audi zur Arbeit.', 'Audi', []],
  ['nl', 'Mijn Volvo staat bij de garage.', 'Volvo', []],
  ['en', 'Best regards,\nTamsin Quellby\nSenior Project Manager', 'Senior Project Manager', ['Tamsin Quellby']],
  ['en', 'Kind regards,\nAnna Berg\nHead of Finance', 'Head of Finance', ['Anna Berg']],
  // The department a role heads, on the role's line, and the text going on below it.
  ['en', 'Best,\nOscar Morgan\nHead of Customer Success\n\nSee you soon.', 'Customer Success', ['Oscar Morgan']],
  ['fr', 'Cordialement,\nCamille Rondeau\nResponsable du Service Client', 'Service Client', ['Camille Rondeau']],
  // A German noun's plural opening or closing a sentence; the same word after a title is a person.
  ['de', 'Rosen schneiden wir im Herbst, sagt Jonas Weber.', 'Rosen', ['Jonas Weber']],
  ['de', 'Im Herbst schneiden wir Rosen.', 'Rosen', []],
  ['de', 'Gestern sprach ich mit Frau Rosen.', 'Rosen', ['Frau Rosen']],
  // Trees and flowers the word lists lack, whose plurals are also given names; after a person's
  // verb the word is the person.
  ['de', 'Im Garten blühen die Tannen nicht, aber die Rosen, sagt Jonas Weber.', 'Tannen', ['Jonas Weber']],
  ['de', 'Die Erlen am Bach und die Lilien im Beet hat Anna Berg gepflanzt.', 'Lilien', ['Anna Berg']],
  ['de', 'Unter hohen Linden steht eine Bank, schreibt Jonas Weber.', 'Linden', ['Jonas Weber']],
  ['de', 'Heute Abend kommt Tannen mit ihrer Schwester.', 'Tannen', ['Tannen']],
  // A good wish read on through "from" into its sender: the sender is still masked.
  ['nl', 'Prettige Feestdagen en een Gelukkig Nieuwjaar van Lucas de Vries.', 'Gelukkig Nieuwjaar', ['Lucas de Vries']],
  ['de', 'Frohe Weihnachten und Guten Rutsch wünscht Rhoikos Schiavon.', 'Guten Rutsch', ['Rhoikos Schiavon']],
  // A surname that is also a title ("Richter", a judge) before the sentence's verb.
  [
    'de',
    'Gartentagebuch, Montag: Regen. Mittwoch: Mia Richter hilft uns beim Umgraben.',
    'Mia Richter',
    ['Mia Richter'],
  ],
  // The items of a dashed list are no signature; a dash line alone still is.
  ['de', 'Einkaufsliste:\n- Milch\n- Nelken\n- Brot\nPaul Schwarz kauft am Samstag ein.', 'Nelken', ['Paul Schwarz']],
  ['de', 'Bis bald und viele Grüße\n- Jonas', 'Jonas', ['Jonas']],
  // A holiday of several words read with the words around it.
  ['fr', 'Fermé le Mardi Gras, écrit Camille Rondeau.', 'Fermé le Mardi Gras', ['Camille Rondeau']],
  ['pt', 'O meu Fiat fica na garagem até ao Dia de Todos os Santos.', 'Dia de Todos', []],
  ['pt', 'Na Quarta-feira de Cinzas a loja abre tarde.', 'Quarta-feira de Cinzas', []],
  // A figure of the canon, also after "with".
  [
    'en',
    'On the radio an interview with David Attenborough, says Tamsin Quellby.',
    'David Attenborough',
    ['Tamsin Quellby'],
  ],
  ['pl', 'Nowy projekt startuje w poniedziałek. Nowy zespół jest gotowy.', 'Nowy', []],
  ['pl', 'Mój brat Tomek pomoże. Nowy budżet też.', 'Nowy', ['Tomek']],
  ['fr', 'Ma Renault est au garage, dit Camille Rondeau.', 'Renault', ['Camille Rondeau']],
  ['es', 'Mi Seat está en el taller hasta el lunes.', 'Seat', []],
  ['it', 'Ci vediamo vicino a Castel del Monte con Giulia Bertoni.', 'Castel del Monte', ['Giulia Bertoni']],
  ['es', 'La reunión es en Vilanova del Camí el martes.', 'Vilanova del Camí', []],
  ['pt', 'Falamos amanhã em Vila Nova de Gaia.', 'Vila Nova de Gaia', []],
  ['es', 'Vivo cerca de San Vicente del Raspeig con Lucía Ferrán.', 'Vicente del Raspeig', ['Lucía Ferrán']],
  // A holiday whatever its case, a word of it read as a name, and a product read with it.
  ['nb', 'Kristi himmelfartsdag er butikken stengt, sier Ingrid Solheim.', 'Kristi', ['Ingrid Solheim']],
  ['da', 'Vi holder lukket Anden Juledag, skriver Mette Hansen.', 'Anden Juledag', ['Mette Hansen']],
  [
    'fr',
    'Rendez-vous sur Microsoft Teams le Lundi de Pâques avec Camille Rondeau.',
    'Microsoft Teams le Lundi de Pâques',
    ['Camille Rondeau'],
  ],
  // A word opening the sentence read with the next as a full name, and the word joined to them.
  ['pt', 'Olá! Com Esperança e Luz tudo corre bem, diz a Inês Valadares.', 'Esperança', ['Inês Valadares']],
  ['fr', 'Avec Patience et Constance, on finira le projet.', 'Patience', []],
  ['pt', 'Obrigado! Muita Luz e Paz para todos.', 'Luz', []],
  ['pt', 'Obrigado! Com Ana e Rui tudo corre bem.', 'Ana', ['Com Ana', 'Rui']],
  ['en', 'Thanks.\n\nDoctor Cooper said the results look fine.', 'Cooper', ['Cooper']],
  ['nb', 'Takk.\n\nLegen Hagen sier at prøvene ser fine ut.', 'Hagen', ['Hagen']],
  // A car's model after a possessive, unless a name list holds it as a given name.
  ['fr', 'Ma Twingo est au garage, dit Camille Rondeau.', 'Twingo', ['Camille Rondeau']],
  ['de', 'Mein Golf steht in der Werkstatt.', 'Golf', []],
  ['en', 'Merry Christmas and a Happy New Year from Anna Berg!', 'Merry Christmas', ['Anna Berg']],
  ['de', 'Frohe Weihnachten wünscht Jonas Weber.', 'Frohe Weihnachten', ['Jonas Weber']],
  ['fr', 'Bonne Année à tous ! Joyeuses Pâques aussi.', 'Bonne Année', []],
  ['fr', 'Bonne Chance à tous, écrit Camille Rondeau.', 'Bonne Chance', ['Camille Rondeau']],
  ['it', 'Buona Fortuna per domani!', 'Buona Fortuna', []],
  ['it', 'Buona Pasqua! La mia Panda è dal meccanico.', 'Buona Pasqua', []],
  ['es', 'Feliz Navidad y Próspero Año Nuevo.', 'Próspero Año Nuevo', []],
  ['pt', 'Feliz Natal e Bom Ano Novo!', 'Bom Ano Novo', []],
  ['nl', 'Fijne Kerstdagen en een Gelukkig Nieuwjaar!', 'Gelukkig Nieuwjaar', []],
  ['sv', 'God Jul och Gott Nytt År!', 'Gott Nytt', []],
  ['da', 'Glædelig Jul og Godt Nytår!', 'Glædelig Jul', []],
  ['nb', 'God Jul og Godt Nyttår!', 'Godt Nyttår', []],
  ['pl', 'Wesołych Świąt i Szczęśliwego Nowego Roku!', 'Wesołych Świąt', []],
  ['en', 'The Chief Financial Officer will join.', 'Chief Financial Officer', []],
  ['fr', 'Le Directeur Général sera là.', 'Directeur Général', []],
  ['it', 'Il Direttore Generale arriva domani.', 'Direttore Generale', []],
  ['pl', 'Sklep jest zamknięty do Wielkiego Piątku.', 'Wielkiego Piątku', []],
  ['pl', 'Rozmawiamy po Bożym Ciele z Agnieszką.', 'Bożym Ciele', ['Agnieszką']],
  // A job title under the signer's name, whatever its words: the role word tells it.
  [
    'pt',
    'Fico a aguardar.\n\nCumprimentos,\nInês Carvalhal\nDiretora Financeira',
    'Diretora Financeira',
    ['Inês Carvalhal'],
  ],
  [
    'nl',
    'Hartelijke groet,\nSanne Wijnhoven\nTeamleider Klantenservice',
    'Teamleider Klantenservice',
    ['Sanne Wijnhoven'],
  ],
  [
    'pl',
    'Pozdrawiam serdecznie\nKatarzyna Wróblewska\nKierowniczka Działu Kadr',
    'Kierowniczka Działu Kadr',
    ['Katarzyna Wróblewska'],
  ],
  [
    'de',
    'Mit freundlichen Grüßen\nKatrin Vogelsang\nReferentin Öffentlichkeitsarbeit',
    'Referentin Öffentlichkeitsarbeit',
    ['Katrin Vogelsang'],
  ],
  [
    'es',
    'Saludos cordiales,\nLucía Ferrándiz\nCoordinadora de Logística',
    'Coordinadora de Logística',
    ['Lucía Ferrándiz'],
  ],
  ['nb', 'Med vennlig hilsen\nIngrid Solheim\nSeniorrådgiver Økonomi', 'Seniorrådgiver Økonomi', ['Ingrid Solheim']],
  ['nb', 'Med vennlig hilsen\nIngrid Solheim\nSeniorrådgiver', 'Seniorrådgiver', ['Ingrid Solheim']],
  ['en', 'Best,\nAnna Berg\nHead of Customer Success', 'Head of Customer Success', ['Anna Berg']],
  ['sv', 'Hälsningar\nElin Brandqvist\nSäkerhetssamordnare', 'Säkerhetssamordnare', ['Elin Brandqvist']],
  // A lower-case word that a name list holds, joined by "and" to a name in a text that is no
  // lower-case chat, is the ordinary word.
  ['en', 'Dinner was lovely and Anna cooked it all.', 'Anna', ['Anna']],
  ['en', 'The weather was sunny and Tamsin came along.', 'Tamsin', ['Tamsin']],
  // A thing named after the English or French article, and a car make with its model.
  ['en', 'Will you check the Amber alert? Tamsin Quellby asked.', 'Amber', ['Tamsin Quellby']],
  ['en', 'The Summer Palace was closed, says Anna Berg.', 'Summer Palace', ['Anna Berg']],
  ['fr', 'La Marine nationale recrute, dit Camille Rondeau.', 'Marine', ['Camille Rondeau']],
  ['fr', "Mon Renault Clio est au garage jusqu'à lundi.", 'Renault Clio', []],
  ['en', 'My Ford Fiesta is at the garage, says Anna Berg.', 'Ford Fiesta', ['Anna Berg']],
  // Two virtues, feelings or times of day that are also given names, joined by "and" with no
  // cue: the ordinary words. Given names that are no such word stay people.
  ['fr', 'Merci ! Joie et Bonheur à toute la famille.', 'Joie', []],
  ['fr', 'Aurore et Clémence, voilà ce que je vous souhaite.', 'Aurore', []],
  ['it', 'Grazie! Speranza e Luce per tutti.', 'Speranza', []],
  ['es', 'Gracias. Esperanza y Luz para todos.', 'Esperanza', []],
  ['pt', 'Obrigado! Paz e Alegria para todos.', 'Paz', []],
  ['sv', 'Tack! Frid och Glädje till alla.', 'Frid', []],
  ['fr', 'Bonjour ! Avec Sagesse et Patience on avance.', 'Sagesse', []],
  ['it', 'Ciao! Con Gioia e Pace si vive meglio.', 'Gioia', []],
  // One of them said to be a virtue or a feeling; someone said to be a friend stays a person.
  ['fr', 'Clémence est une vertu rare, dit Camille Rondeau.', 'Clémence', ['Camille Rondeau']],
  ['it', 'Grazie. Speranza è un sentimento forte.', 'Speranza', []],
  ['es', 'Paz es una palabra bonita.', 'Paz', []],
  ['fr', 'Clémence est une amie de Paul.', 'Clémence', ['Clémence', 'Paul']],
  ['fr', 'Pierre et Marie viennent demain.', 'Pierre', ['Marie', 'Pierre']],
  ['es', 'Carlos y Pablo llegan mañana.', 'Carlos', ['Carlos', 'Pablo']],
  ['it', 'Aurora e Marco arrivano domani.', 'Aurora', ['Aurora', 'Marco']],
  ['sv', 'Erik och Anna kommer i morgon.', 'Erik', ['Anna', 'Erik']],
  // Quoted speech and a person seen stay people.
  ['sv', '"Anna!" ropade Erik från trappan.', 'Anna', ['Anna', 'Erik']],
  ['fr', 'Hier on a vu Lucie Ferrand au marché.', 'Lucie Ferrand', ['Lucie Ferrand']],
  // A given name that is also a word, capitalised because it opens a diary line after a colon, a
  // list bullet or a quotation mark; a full name there is still found.
  ['fr', 'Journal, lundi : Pluie. Mardi : Soleil. Mercredi : Camille Rondeau passe.', 'Soleil', ['Camille Rondeau']],
  ['sv', 'Dagbok, måndag: Regn. Tisdag: Sol. Onsdag: Elin Brandqvist kom.', 'Sol', ['Elin Brandqvist']],
  [
    'sv',
    'Möte tisdag: Sol Andersson och Elin Brandqvist kommer.',
    'Sol Andersson',
    ['Elin Brandqvist', 'Sol Andersson'],
  ],
  [
    'fr',
    'Liste de courses :\n• Lait\n• Aneth\n• Œufs\nCamille Rondeau fait les courses.',
    'Aneth',
    ['Camille Rondeau'],
  ],
  ['da', 'Opskrift:\n- Mel: fem deciliter\n- Smør: hundrede gram\nMette Hansen bager.', 'Mel', ['Mette Hansen']],
  ['nb', 'Oppskrift:\n- Mel: fem desiliter\n- Smør: hundre gram\nIngrid Solheim steker.', 'Mel', ['Ingrid Solheim']],
  [
    'fr',
    'Soirée film : « Bienvenue chez les Ch’tis ». Camille Rondeau apporte le pop-corn.',
    'Bienvenue',
    ['Camille Rondeau'],
  ],
  // A canon work of several words, quoted or not, whatever word of it a pass reads as a name.
  ['sv', 'Barnen läser "Emil i Lönneberga" och "Mio, min Mio" med Elin Brandqvist.', 'Lönneberga', ['Elin Brandqvist']],
  [
    'sv',
    'Min syster lånade mig "Gösta Berlings saga".\n\nKram,\nElin Brandqvist',
    'Gösta Berlings',
    ['Elin Brandqvist'],
  ],
  // A holiday of one word read with the word opening its sentence, and good wishes.
  ['sv', 'Midsommar firar vi hos Elin Brandqvist i Dalarna. Till Jul åker vi hem.', 'Till Jul', ['Elin Brandqvist']],
  ['sv', 'Glad Midsommar! Trevlig Helg önskar Elin Brandqvist.', 'Glad Midsommar', ['Elin Brandqvist']],
  ['sv', 'Gott Nytt År! Varma Hälsningar från Elin Brandqvist.', 'Varma Hälsningar', ['Elin Brandqvist']],
  ['fr', 'Bonne Année ! Meilleurs Vœux de toute la famille, Camille Rondeau.', 'Meilleurs Vœux', ['Camille Rondeau']],
  ['nb', 'God Helg og God Sommer fra Ingrid Solheim.', 'God Helg', ['Ingrid Solheim']],
  // A film or song of one word in quotation marks after a verb of seeing or listening or a work's
  // noun, and the next titles of such a list.
  ['fr', 'Film préféré : « Léon ». Camille Rondeau l’a choisi.', 'Léon', ['Camille Rondeau']],
  ['fr', 'On a vu « Lucy » puis « Nikita » au cinéma, écrit Camille Rondeau.', 'Nikita', ['Camille Rondeau']],
  ['fr', 'On écoute « Céline » et « Jacques » en boucle.', 'Jacques', []],
  ['sv', 'Vi såg "Ronja" och sedan "Mio" på bio, skriver Elin Brandqvist.', 'Ronja', ['Elin Brandqvist']],
  ['sv', 'Vi lyssnar på ”Astrid” och ”Sven” hela kvällen.', 'Sven', []],
  ['da', 'Ugens film: "Ida". Vi så den med Mette Hansen.', 'Ida', ['Mette Hansen']],
  ['nb', 'Vi så *Elling* i går, skriver Ingrid Solheim.', 'Elling', ['Ingrid Solheim']],
  // More holidays, a streaming service before one, virtues and the sky's lights, a painter.
  [
    'fr',
    'Ce soir on regarde Netflix le Dimanche de Pâques, écrit Camille Rondeau.',
    'Netflix le Dimanche de Pâques',
    ['Camille Rondeau'],
  ],
  ['sv', 'Min Tesla laddas till Kristi himmelsfärd, skriver Elin Brandqvist.', 'Kristi', ['Elin Brandqvist']],
  ['sv', 'Stjärna och Sol, säger barnen om granen.', 'Sol', []],
  ['fr', 'Espoir et Lumière pour la nouvelle année !', 'Espoir', []],
  ['da', 'Mandag: Regn. Tirsdag: Sol. Onsdag: Mette Hansen kom forbi.', 'Tirsdag', ['Mette Hansen']],
  [
    'fr',
    'Nous regardons un tableau de Pierre-Auguste Renoir, dit Camille Rondeau.',
    'Pierre-Auguste Renoir',
    ['Camille Rondeau'],
  ],
  // A figure of the canon named by one word, heard or read, where the model marks it.
  ['pt', 'Esta semana ouço Mariza e Salvador Sobral, diz a Inês Valadares.', 'Mariza', ['Inês Valadares']],
  ['it', 'Stasera ascolto Mina e leggo Calvino, scrive Giulia Bertoni.', 'Mina', ['Giulia Bertoni']],
  ['sv', 'I helgen lyssnar jag på Robyn och läser Fröken Julie.', 'Robyn', []],
  // A painter after the paintings' noun, a songwriter after the song heard; a lone given name
  // there stays a person.
  ['sv', 'Vi tittar på tavlor av Lena Cronqvist, skriver Elin Brandqvist.', 'Lena Cronqvist', ['Elin Brandqvist']],
  ['fr', 'Nous regardons les tableaux de Jeanne Vivier, écrit Camille Rondeau.', 'Jeanne Vivier', ['Camille Rondeau']],
  ['da', 'Vi ser malerier af Anna Syberg i weekenden.', 'Anna Syberg', []],
  ['sv', 'I kväll lyssnar jag på Visa vid vindens ängar av Mats Paulson.', 'Mats Paulson', []],
  ['sv', 'Vi tittar på tavlor av Elin i hallen.', 'Elin', ['Elin']],
  // The author after a quoted title and its "by", a canon title holding a naming verb; a sender
  // after a quoted word that is no title stays a person.
  ['fr', 'À lire : « Chanson douce » de Leïla Slimani, écrit Camille Rondeau.', 'Leïla Slimani', ['Camille Rondeau']],
  ['sv', 'Boktips: "En man som heter Ove" av Fredrik Backman. Elin Brandqvist grät.', 'Ove', ['Elin Brandqvist']],
  ['sv', 'Ett brev från "Kontoret" av Erik Lund kom i går.', 'Erik Lund', ['Erik Lund']],
  // A title holding the "by" word before its author, a one-word performer before a full name, a
  // painter by his title.
  [
    'fr',
    'Ce soir on relit Voyage au bout de la nuit de Jean-Luc Ferrand, dit Camille Rondeau.',
    'Jean-Luc Ferrand',
    ['Camille Rondeau'],
  ],
  ['fr', 'Ce soir on écoute Vianney et Clara Luciani, écrit Camille Rondeau.', 'Vianney', ['Camille Rondeau']],
  ['sv', 'I helgen lyssnar jag på Kent och Lars Winnerbäck, skriver Elin Brandqvist.', 'Kent', ['Elin Brandqvist']],
  ['sv', 'Vi tittar på tavlor av Prins Eugen, skriver Elin Brandqvist.', 'Eugen', ['Elin Brandqvist']],
  // French feasts, and a thing after an indefinite article.
  [
    'fr',
    'Ma Renault Zoé est au garage jusqu’à l’Assomption, écrit Camille Rondeau.',
    'Assomption',
    ['Camille Rondeau'],
  ],
  [
    'fr',
    'Mardi gras, Mercredi des Cendres puis Carême, écrit Camille Rondeau.',
    'Mercredi des Cendres',
    ['Camille Rondeau'],
  ],
  ['fr', 'Une Marianne sur chaque timbre, dit Camille Rondeau.', 'Une Marianne', ['Camille Rondeau']],
  ['fr', 'J’ai vu une Marianne dorée à la mairie.', 'Marianne', []],
  // A heading in title case whose words are all words of the language.
  [
    'sv',
    'Anteckningar Från Trädgården\nTulpanerna har kommit upp; Elin Brandqvist klippte häcken.',
    'Anteckningar Från Trädgården',
    ['Elin Brandqvist'],
  ],
  // A flower or tree a garden sentence lists after what blooms, with "too" or an article; a
  // person there takes a verb right after the name.
  [
    'de',
    'Gartennotizen, Mai: die Iris am Teich blüht, der Jasmin braucht Dünger. Clara Weber hat gemäht.',
    'Jasmin',
    ['Clara Weber'],
  ],
  [
    'it',
    'Appunti dell’orto, maggio: la rosa canina è fiorita, l’Oliva quest’anno è scarsa. Aurora Gallo ha potato.',
    'Oliva',
    ['Aurora Gallo'],
  ],
  [
    'pl',
    'Notatki z ogrodu, maj: róża przy płocie kwitnie, Irys też. Julia Nowak skosiła trawę.',
    'Irys',
    ['Julia Nowak'],
  ],
  [
    'pt',
    'Notas da horta, maio: a Oliveira do quintal deu flor, a Pereira também. Inês Santos regou tudo.',
    'Pereira',
    ['Inês Santos'],
  ],
  ['it', 'La rosa è fiorita, l’Anna ha potato la siepe.', 'Anna', ['Anna']],
  ['de', 'Die Rosen blühen, und Jasmin kommt morgen zum Kaffee.', 'Jasmin', ['Jasmin']],
  // A fee, a particle and a word of the language: what the fee is for.
  ['es', 'Cuota del Verano en la cuenta de siempre; dudas a Lucía Ortega.', 'Cuota del Verano', ['Lucía Ortega']],
  [
    'nl',
    'Contributie van de Zomer graag voor vrijdag; vragen aan Fleur Kok.',
    'Contributie van de Zomer',
    ['Fleur Kok'],
  ],
  // The Dutch article after a preposition; a family named by its surname there stays a name.
  ['nl', 'Fleur Kok vond een café aan de Haven.', 'Haven', ['Fleur Kok']],
  ['nl', 'Het pakket ligt bij de Jansen, zegt Fleur Kok.', 'Jansen', ['Fleur Kok', 'Jansen']],
  // A given name that is a function word, opening a two-word subject.
  ['en', 'School report: Nurse Cooper says Will power is not the issue.', 'Will', ['Cooper']],
  // A mountain range or a lake by its noun and a particle; a double surname stays a name.
  ['pt', 'A Serra da Estrela já tem neve, escreve Estrela Vasconcelos.', 'Serra da Estrela', ['Estrela Vasconcelos']],
  ['pt', 'Este verão vamos ao Lago di Garda com a Inês Duarte.', 'Lago di Garda', ['Inês Duarte']],
  ['pt', 'Costa da Silva ligou ontem.', 'Costa da Silva', ['Costa da Silva']],
  // A street after its noun; the English "via" before a person is "by way of".
  ['it', 'Nuova sede del circolo in via Roma; Rosa Dell’Orto ha le chiavi.', 'Roma', ['Rosa Dell’Orto']],
  ['en', 'I sent the keys via Anna yesterday.', 'Anna', ['Anna']],
  // A sign-off of one word alone on its line, which no name list holds.
  ['pl', 'Do usłyszenia.\n\nPozdrawiam\nMaja Szymańska\nSpecjalista ds. kadr', 'Pozdrawiam', ['Maja Szymańska']],
  // A title alone before the name it introduces; a title that is a given name may be the person's.
  ['en', 'Diary, Tuesday. Saw Officer Foster about my knee.', 'Officer', ['Foster']],
  ['en', 'Diary, Tuesday. Saw Officer Jack Foster about my knee.', 'Officer', ['Jack Foster']],
  // The place a form's place field gives is no person, even where a name list holds it.
  ['it', 'Nome: Lorenzo Romano\nCittà: Bari\n\nAlessandro porta la torta.', 'Bari', ['Alessandro', 'Lorenzo Romano']],
  ['da', 'Navn: Magnus Hansen\nBy: Odense\n\nFreja tager kagen med.', 'Odense', ['Freja', 'Magnus Hansen']],
];

describe('ordinary words are no names', () => {
  it.each(cases)('%s: %s', (_lang, text, stretch, expected) => {
    const vault = new PlaceholderVault('c');
    const rules = new Scrubber().collect(text, vault, defaultViewSettings);
    expect(foundOriginals(rules)).toEqual([...expected].sort());
    const withModel = new Scrubber().collect(text, vault, defaultViewSettings, modelSpansOf(text, stretch));
    expect(foundOriginals(withModel)).toEqual([...expected].sort());
  });

  // A given name copied through a long text from a person found in it, glued to an elided "d'"
  // inside a figure of the canon.
  it('a given name copied after an elided article is left inside a public figure', () => {
    const text =
      'Bonjour ! Antoine Roussel arrive vendredi avec les enfants et les valises.\n\n' +
      'Nous lisons « Le Petit Prince » d’Antoine de Saint-Exupéry et regardons un tableau de Claude Monet. '.repeat(3) +
      "Ensuite, on relit « Le Petit Prince » d'Antoine de Saint-Exupéry.";
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(foundOriginals(found)).toEqual(['Antoine Roussel']);
  });

  it.each([
    ['whole', 1],
    ['in pieces', 3],
  ])('a surname copied through a long text read %s is left inside a public work or figure', (_how, pieces) => {
    const filler = 'Mødet flyttes til næste uge, og referatet kommer bagefter. '.repeat(6);
    const text = `Jeg har en tid hos kommissær Andersen på tirsdag.\n\n${filler}\n\nVi læser Den grimme ælling af H.C. Andersen.`;
    const found = collectInPieces(
      text,
      new PlaceholderVault('c'),
      defaultViewSettings,
      [],
      {},
      {},
      text.length / pieces + 2 * pieceContext,
    );
    expect(found.map((f) => text.slice(f.start - 5, f.end))).toEqual(['ssær Andersen']);
  });

  it.each([
    ['a given name opening a sentence', 'Mark called me about the lease.', ['Mark']],
    ['a car make that is a surname', 'Please write to Nikola Tesla today.', ['Nikola Tesla']],
    ['a protected term that is a holiday', 'We fly on Easter Monday.', ['Easter Monday']],
    ['a surname that is an occupation', 'Ask Tamsin Baker to sign.', ['Tamsin Baker']],
    ['a Polish given name opening a sentence', 'Jerzy przyjdzie jutro.', ['Jerzy']],
    ['a Polish given name that is a word', 'Róża dzwoniła wczoraj.', ['Róża']],
  ])('%s stays masked', (_what, text, expected) => {
    const scrubber = new Scrubber({ customTerms: expected[0] === 'Easter Monday' ? ['Easter Monday'] : [] });
    expect(
      foundOriginals(
        scrubber.collect(text, new PlaceholderVault('c'), defaultViewSettings, modelSpansOf(text, expected[0])),
      ),
    ).toEqual(expected);
  });
});
