// Runs before anything is drawn, as a classic blocking script. Three independent steps:
// each is wrapped so that a failure in one does not stop the next.
(function () {
  'use strict';

  try {
    var showBootError = function (message) {
      var root = document.getElementById('root');
      if (!root) return;
      // Only while the page still shows its loading state; after the app has drawn,
      // errors belong to the screens.
      var loading = root.children.length === 0 || root.querySelector('[data-loading]') !== null;
      if (!loading) return;
      root.textContent = 'Orvane failed to start: ' + message;
      root.style.padding = '24px';
      root.style.whiteSpace = 'pre-wrap';
    };
    window.showBootError = showBootError;
    window.addEventListener('error', function (event) {
      showBootError((event && event.message) || 'script error');
    });
    window.addEventListener('unhandledrejection', function (event) {
      var reason = event ? event.reason : undefined;
      var text = reason && reason.stack ? reason.stack : reason && reason.message ? reason.message : String(reason);
      showBootError(text);
    });
  } catch (e) {
    /* no start-failure display */
  }

  try {
    // The two hosts keep separate browser storage, so the site lives on one of them.
    if (location.hostname === 'www.orvane.app') {
      location.replace('https://orvane.app' + location.pathname + location.search + location.hash);
    }
  } catch (e) {
    /* stay where we are */
  }

  try {
    var theme = 'system';
    try {
      var stored = localStorage.getItem('orvane.appearance.v1');
      if (stored === 'dark' || stored === 'light' || stored === 'system') theme = stored;
    } catch (e) {
      theme = 'system';
    }
    document.documentElement.setAttribute('data-theme', theme);
  } catch (e) {
    /* the style sheets fall back to the system scheme */
  }
})();
