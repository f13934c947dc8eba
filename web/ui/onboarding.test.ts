import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../store/testing/memory_storage';
import { completeFirstRun, readCoachStep, replayWelcome, resolveCoachTour, tutorialDone } from './onboarding';

describe('the coach tour', () => {
  it.each([
    ['delete', 'mode'],
    ['effort', 'effort'],
    ['done', 'done'],
    ['Done', null],
    ['', null],
    [null, null],
  ])('a stored %j reads %j', (stored, step) => {
    expect(readCoachStep(stored)).toBe(step);
  });

  it('starts done and stores it; a stored done is left alone', () => {
    const storage = new MemoryStorage();
    storage.setItem('orvane.coach.tour.v1', 'model');
    expect(resolveCoachTour(storage)).toBe('done');
    expect(storage.getItem('orvane.coach.tour.v1')).toBe('done');
    storage.writes.length = 0;
    resolveCoachTour(storage);
    expect(storage.writes).toEqual([]);
  });
});

describe('first run and replay', () => {
  it('the first run marks everything done; Replay welcome clears it and the disclaimer with it', () => {
    const storage = new MemoryStorage();
    storage.setItem('orvane.disclaimer.v2', '4');
    storage.setItem('orvane.protected-nudge.v1', '{"shown":true}');
    storage.setItem('orvane.coach.reveal.v1', 'x');
    storage.setItem('orvane.language.v1', 'de');
    completeFirstRun(storage);
    expect(tutorialDone(storage)).toBe(true);
    expect(storage.entries()).toMatchObject({
      'orvane.coach.tour.v1': 'done',
      'orvane.coach.mode-pill.v1': '1',
      'orvane.coach.research-model.v1': '1',
    });
    replayWelcome(storage);
    expect(storage.entries()).toEqual({ 'orvane.language.v1': 'de' });
    expect(tutorialDone(storage)).toBe(false);
  });
});
