// Runs right after the root element, before the first paint: the loading line in the language
// the text catalogue will choose (the stored language setting, else the preferred languages).
(function () {
  'use strict';
  var TEXTS = {
    en: 'Loading Orvane…',
    nl: 'Orvane wordt geladen…',
    fr: 'Chargement d’Orvane…',
    de: 'Orvane wird geladen…',
    it: 'Caricamento di Orvane…',
    es: 'Cargando Orvane…',
    pt: 'A carregar o Orvane…',
    sv: 'Läser in Orvane…',
    da: 'Indlæser Orvane…',
    nb: 'Laster inn Orvane…',
    pl: 'Wczytywanie Orvane…',
  };
  var base = function (tag) {
    var first = String(tag || '').trim().split(/[-_]/)[0].toLowerCase();
    return first === 'no' || first === 'nn' ? 'nb' : first;
  };
  try {
    var tags = [];
    try {
      var stored = localStorage.getItem('orvane.language.v1');
      if (stored && stored !== 'system') tags.push(stored);
    } catch (e) {
      /* unreadable storage counts as the system setting */
    }
    var languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
    for (var i = 0; i < languages.length; i += 1) tags.push(languages[i]);
    var text = TEXTS.en;
    for (var j = 0; j < tags.length; j += 1) {
      if (Object.prototype.hasOwnProperty.call(TEXTS, base(tags[j]))) {
        text = TEXTS[base(tags[j])];
        break;
      }
    }
    window.orvaneLoadingText = text;
    var root = document.getElementById('root');
    if (root && root.children.length === 0) root.textContent = text;
  } catch (e) {
    /* the English line stays */
  }
})();
