// The help index's topic filter. Without this script the box stays hidden and every topic shows.
(function () {
  var box = document.querySelector('.help-filter');
  var input = document.getElementById('help-filter-input');
  var status = document.getElementById('help-filter-status');
  var topics = document.querySelectorAll('.help-topic');
  if (!box || !input || !status || topics.length === 0) return;
  box.hidden = false;

  function apply() {
    var words = input.value
      .toLowerCase()
      .split(/\s+/)
      .filter(function (word) {
        return word !== '';
      });
    var shown = 0;
    for (var i = 0; i < topics.length; i += 1) {
      var text = topics[i].getAttribute('data-search') || '';
      var keep = words.every(function (word) {
        return text.indexOf(word) !== -1;
      });
      topics[i].hidden = !keep;
      if (keep) shown += 1;
    }
    status.textContent = words.length > 0 && shown === 0 ? status.getAttribute('data-empty') || '' : '';
  }

  input.addEventListener('input', apply);
  input.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' && input.value !== '') {
      input.value = '';
      apply();
    }
  });
})();
