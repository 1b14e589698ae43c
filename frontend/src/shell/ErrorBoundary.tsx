import { Component, type ErrorInfo, type ReactNode } from "react";
import { clearInterfaceData, describeFailure, sendReport, type LogError } from "./errorReporting";

interface Props {
  logError: LogError;
  /** Reloads the whole interface. */
  reload: () => void;
  children: ReactNode;
}

interface State {
  failure: { message: string; stack: string } | null;
}

/** Replaces the window's content with a recovery screen when a view fails while drawing. */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { failure: null };

  static getDerivedStateFromError(error: unknown): State {
    const { message, stack } = describeFailure(error);
    return { failure: { message, stack } };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    const componentStack = info.componentStack ?? "";
    console.error("ErrorBoundary caught:", error, componentStack);
    sendReport(this.props.logError, describeFailure(error, componentStack));
  }

  private readonly resetAndReload = () => {
    clearInterfaceData([window.localStorage, window.sessionStorage]);
    this.props.reload();
  };

  override render(): ReactNode {
    const { failure } = this.state;
    if (!failure) return this.props.children;
    return (
      <div className="recovery-screen" role="alert">
        <div className="recovery-icon" aria-hidden="true">
          <svg width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="#f87171" strokeWidth="2">
            <path d="M12 3 2 21h20L12 3z" strokeLinejoin="round" />
            <path d="M12 10v5M12 18h.01" strokeLinecap="round" />
          </svg>
        </div>
        <h1>Something went wrong</h1>
        <p className="muted">An unexpected error occurred. Your work may still be recoverable.</p>
        <details className="recovery-details">
          <summary>Error details</summary>
          <pre>{`${failure.message}\n${failure.stack}`}</pre>
        </details>
        <button type="button" className="button-primary" onClick={this.props.reload}>
          Reload App
        </button>
        <button type="button" className="link-button" onClick={this.resetAndReload}>
          Reset &amp; Clear All Data
        </button>
      </div>
    );
  }
}
