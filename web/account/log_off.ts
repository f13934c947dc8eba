// The log-off path in its order: erase first, then sign out, and the sign-in screen in every case.
export interface LogOffSteps {
  /** Leaving device sync; started, not waited for. */
  leaveSync?: () => Promise<unknown>;
  /** Stops the screen's work so that no late answer writes after the erase. */
  stopScreen: () => void;
  /** Erases the web client's data and the vault key. */
  erase: () => Promise<void>;
  /** Empties the screen and starts a fresh Kloak Chat; closes the sheet and the dialog. */
  resetScreen: () => void;
  /** Revokes and deletes the device session; never rejects. */
  signOut: () => Promise<void>;
  onLoggedOff: () => void;
}

export async function runLogOff(steps: LogOffSteps): Promise<void> {
  void steps.leaveSync?.().catch(() => undefined);
  steps.stopScreen();
  // An erase that fails part-way still ends on the sign-in screen; each of its steps runs.
  await steps.erase().catch(() => undefined);
  steps.resetScreen();
  await steps.signOut().catch(() => undefined);
  steps.onLoggedOff();
}
