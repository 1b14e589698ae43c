/** Sends one failure to the host's error log. */
export type LogError = (message: string, stack: string, componentStack: string) => Promise<unknown>;

export interface FailureReport {
  message: string;
  stack: string;
  componentStack: string;
}

/** The report of any thrown value: an error object's message and call trace, or the value's text. */
export function describeFailure(failure: unknown, componentStack = ""): FailureReport {
  if (failure instanceof Error) {
    return { message: failure.message, stack: failure.stack ?? "", componentStack };
  }
  return { message: String(failure), stack: "", componentStack };
}

/**
 * Sends a report without waiting; a failure of the sending itself is dropped, so a host that
 * does not answer never causes a second report.
 */
export function sendReport(logError: LogError, report: FailureReport): void {
  try {
    logError(report.message, report.stack, report.componentStack).catch(() => undefined);
  } catch {
    // No bridge at all: nothing more can be done with the report.
  }
}

/** Reports uncaught failures and unhandled rejections of the whole interface; returns the disposer. */
export function installGlobalErrorHandlers(target: Window, logError: LogError): () => void {
  const onError = (event: ErrorEvent) => {
    // Resource load failures and the like carry no error object and are not reported.
    if (event.error === null || event.error === undefined) return;
    const report = describeFailure(event.error);
    console.error("[GlobalError]", report.message, report.stack);
    sendReport(logError, report);
  };
  const onRejection = (event: PromiseRejectionEvent) => {
    const report = describeFailure(event.reason);
    console.error("[UnhandledRejection]", report.message, report.stack);
    sendReport(logError, report);
  };
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}

/** Forgets every interface setting and the session's remembered state; failures are ignored. */
export function clearInterfaceData(storages: Storage[]): void {
  for (const storage of storages) {
    try {
      storage.clear();
    } catch {
      // The reload that follows must happen all the same.
    }
  }
}
